/*
 * Paints the stored pixmap from the top-left corner, without scaling it to the widget.
 */
#include "Gui/Windows/QAppIconWidget.h"

#include <QPainter>

QAppIconWidget::QAppIconWidget(const QPixmap& pixmap, QWidget* parent) : QWidget(parent), m_Pixmap(pixmap)
{
}

void QAppIconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_Pixmap);
}
