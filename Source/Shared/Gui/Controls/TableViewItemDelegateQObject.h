// TableViewItemDelegateQObject: the item delegate a TableViewControl puts on its view.
// It paints what the model leaves empty (check boxes, and owner-drawn cells on a memory
// surface that already holds the cell's background and selection), makes the in-place
// editors of editable columns (line edit, combo box of choices, spin box) and hands
// their values to the owner, toggles check boxes on a click, and remembers where the
// mouse was last released so the control can tell the owner where in a cell a click
// landed. Every cell is named to the owner by the row id shown there.
//
// Created without Qt parent; owned by the control's implementation part, which makes it
// before the signal bridge, so a check box toggles before the owner hears the click.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class TableViewControl;
class TableViewControlCallback;
class TableViewSortingMap;

class TableViewItemDelegateQObject : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // None is owned; view null: nothing is connected.
    TableViewItemDelegateQObject(TableViewControlCallback* callback, TableViewControl* control, QAbstractItemView* view,
                                 TableViewSortingMap* sortingMap);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Nothing: an editor gets its value when it is made.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // Remembers the position of a mouse-button release; always false.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // In the viewport's coordinates; (0, 0) before the first release.
    QPoint GetLastReleasePosition() const { return m_LastRelease; }
    // The rectangle the check box of a cell is drawn in: the cell with its left edge
    // moved right so that the style's check-box focus rectangle sits in the middle.
    static QRect CheckBoxRect(const QRect& cell);

public slots:
    // Toggles a check-box cell when the owner allows it.
    void clicked(const QModelIndex& index);

private:
    void PaintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, int columnId, int rowId) const;
    void PaintCustomCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int columnId,
                         int rowId) const;

    TableViewControlCallback* m_Callback;
    TableViewControl* m_Control;
    QPointer<QAbstractItemView> m_View;
    TableViewSortingMap* m_SortingMap;
    QPoint m_LastRelease;
};
