/*
 * Makes the drop-down list look and measure like part of its combo box. Font, style and menu
 * background are taken from m_ComboBox, a guarded pointer that turns null when the box is
 * destroyed, so it is tested before use. Painting has two layers: the optional menu background,
 * then QListView's items over it.
 */
#include "Gui/Controls/KelComboBoxListViewQObject.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>

KelComboBoxListViewQObject::KelComboBoxListViewQObject(QComboBox* comboBox) : QListView(comboBox), m_ComboBox(comboBox)
{
}

int KelComboBoxListViewQObject::GetSelectedCount() const
{
    return selectedIndexes().size();
}

void KelComboBoxListViewQObject::resizeEvent(QResizeEvent* event)
{
    resizeContents(viewport()->width(), contentsSize().height());
    QListView::resizeEvent(event);
}

QStyleOptionViewItem KelComboBoxListViewQObject::viewOptions() const
{
    QStyleOptionViewItem options = QListView::viewOptions();
    options.showDecorationSelected = true;
    if (m_ComboBox)
        options.font = m_ComboBox->font();
    return options;
}

void KelComboBoxListViewQObject::paintEvent(QPaintEvent* event)
{
    if (m_ComboBox)
    {
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(m_ComboBox);
        // Set before the hint is asked, because a style may answer differently for an editable
        // box.
        comboOption.editable = m_ComboBox->isEditable();
        if (m_ComboBox->style()->styleHint(QStyle::SH_ComboBox_Popup, &comboOption, m_ComboBox))
        {
            QStyleOptionMenuItem menuOption;
            menuOption.initFrom(this);
            menuOption.palette = palette();
            menuOption.state = QStyle::State_None;
            menuOption.checkType = QStyleOptionMenuItem::NotCheckable;
            menuOption.menuRect = event->rect();
            menuOption.maxIconWidth = 0;
            menuOption.tabWidth = 0;
            // This painter has to end before QListView::paintEvent opens its own on the same
            // viewport; the closing of the block sees to that.
            QPainter painter(viewport());
            m_ComboBox->style()->drawControl(QStyle::CE_MenuEmptyArea, &menuOption, &painter, this);
        }
    }
    QListView::paintEvent(event);
}
