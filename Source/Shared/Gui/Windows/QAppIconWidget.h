// QAppIconWidget: the icon of an alert (MacAlertQWidget): a pixmap drawn at the top-left
// corner, with a size hint of 64 x 64.
#pragma once

#include <QPixmap>
#include <QWidget>

class QAppIconWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 64;

    QAppIconWidget(const QPixmap& pixmap, QWidget* parent);

    QSize sizeHint() const override { return QSize(kIconSize, kIconSize); }
    const QPixmap& GetPixmap() const { return m_Pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_Pixmap;
};
