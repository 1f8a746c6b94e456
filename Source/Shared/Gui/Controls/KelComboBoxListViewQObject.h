// KelComboBoxListViewQObject: the drop-down list of the framework's combo boxes, in
// place of Qt's own: as wide as its viewport, items in the combo box's font with the
// whole row highlighted, and, for styles whose combo pop-up is a menu, the empty part
// painted as a menu's. Once the combo box is gone it paints as a plain list view.
#pragma once

#include <QComboBox>
#include <QListView>
#include <QPointer>

class KelComboBoxListViewQObject : public QListView
{
    Q_OBJECT

public:
    // The combo box is also the view's Qt parent.
    explicit KelComboBoxListViewQObject(QComboBox* comboBox);

    int GetSelectedCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QStyleOptionViewItem viewOptions() const override;

private:
    QPointer<QComboBox> m_ComboBox;
};
