/*
 * Paints check-box and custom cells, makes the editors of editable columns and carries changed
 * values back to the owner. Painting, editing and clicking first ask the sorting map for the
 * index's column record and shown row id, and then address the callback with the column and row
 * ids. An edit is a round trip: createEditor fills a widget from the owner's data, and
 * setModelData fetches a new record, changes one field and hands it back. Check boxes are toggled
 * in clicked, straight from the mouse click.
 */
#include "Gui/Controls/TableViewItemDelegateQObject.h"

#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Controls/TableViewSortingMap.h"
#include "Gui/Drawing/GuiRect.h"
#include "Gui/Drawing/MemorySurface.h"
#include "Gui/Drawing/PixmapDrawing.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QStyle>
#include <memory>

namespace {

// Entries a choice cell's combo box shows at a time.
const int kChoiceVisibleItems = 30;

// The background an owner-drawn cell's picture starts from, made once.
const QColor& OpaqueWhite()
{
    static const QColor white(255, 255, 255, 255);
    return white;
}

} // namespace

// Without a view no click arrives, so check boxes are painted but not toggled.
TableViewItemDelegateQObject::TableViewItemDelegateQObject(TableViewControlCallback* callback,
                                                           TableViewControl* control, QAbstractItemView* view,
                                                           TableViewSortingMap* sortingMap) :
    m_Callback(callback),
    m_Control(control),
    m_View(view),
    m_SortingMap(sortingMap)
{
    if (view != nullptr)
        connect(view, &QAbstractItemView::clicked, this, &TableViewItemDelegateQObject::clicked);
}

// Moves only the left edge, so the rectangle runs from the centred box to the cell's right edge. A
// cell at 100 with width 60 and a box of 20 gives 100 + 30 - 10 = 120. Painting and editor
// placement share it, so both put the box in the same spot.
QRect TableViewItemDelegateQObject::CheckBoxRect(const QRect& cell)
{
    QStyleOptionButton button;
    const int width = QApplication::style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &button).width();
    QRect rect = cell;
    rect.setLeft(cell.left() + cell.width() / 2 - width / 2);
    return rect;
}

void TableViewItemDelegateQObject::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCellOfIndex(index, rowId);
    if (record != nullptr && record->m_Type == TABLE_COLUMN_CHECK_BOX)
    {
        // The standard painting comes first and supplies background and selection; the model gives
        // no text for this type, so the box has the cell to itself.
        QStyledItemDelegate::paint(painter, option, index);
        PaintCheckBox(painter, option, record->m_ColumnId, rowId);
        return;
    }
    if (record != nullptr && record->m_Type == TABLE_COLUMN_CUSTOM)
    {
        PaintCustomCell(painter, option, index, record->m_ColumnId, rowId);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void TableViewItemDelegateQObject::PaintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, int columnId,
                                                 int rowId) const
{
    TableViewControlItemData data;
    // Without data the cell keeps its plain background and shows no box.
    if (!m_Callback->GetItemData(m_Control, columnId, rowId, data))
        return;
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled;
    if (data.m_Checked)
        button.state |= QStyle::State_On;
    button.rect = CheckBoxRect(option.rect);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &button, painter);
}

void TableViewItemDelegateQObject::PaintCustomCell(QPainter* painter, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index, int columnId, int rowId) const
{
    const QRect cell = option.rect;
    std::unique_ptr<MemorySurface> surface(MemorySurface::CreatePixmapSurface(cell.width(), cell.height()));
    // Without a surface there is nothing for the owner to draw on, and the cell stays unpainted.
    if (!surface || surface->GetSurface() == nullptr)
        return;

    // The cell's background, selection and focus, drawn as Qt draws a cell without text,
    // in the picture's own coordinates.
    QPixmap background(cell.size());
    background.fill(OpaqueWhite());
    QStyleOptionViewItem shrunk(option);
    {
        // The block ends this painter before the pixmap is read below; a pixmap should not be used
        // while a painter is still active on it.
        QPainter picture(&background);
        // Qt's rectangles are in the view's coordinates. A cell at 100, 40 has to land at 0, 0 of
        // the picture.
        picture.translate(-cell.left(), -cell.top());
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        // Drawn with the full option, so the row's panel covers the whole cell, while the standard
        // painting below gets the shrunk one.
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &picture, widget);
        // The decoration's space is taken off the side it occupies: a cell 80 wide with a
        // decoration of 16 beside it leaves 64.
        if (option.decorationPosition == QStyleOptionViewItem::Top ||
            option.decorationPosition == QStyleOptionViewItem::Bottom)
            shrunk.rect.setBottom(shrunk.rect.bottom() - option.decorationSize.height());
        else
            shrunk.rect.setRight(shrunk.rect.right() - option.decorationSize.width());
        if (!m_Control->ShowDecorationSelected(columnId))
            shrunk.showDecorationSelected = false;
        QStyledItemDelegate::paint(&picture, shrunk, index);
    }
    // The background has to be on the surface before the owner draws, or it would cover the
    // owner's picture.
    DrawPixmapOnSurface(surface->GetSurface(), background, QRect(QPoint(0, 0), cell.size()), nullptr);

    QItemSelectionModel* selection = m_View.isNull() ? nullptr : m_View->selectionModel();
    const bool selected = selection != nullptr && selection->isSelected(index);
    // The owner gets surface coordinates starting at 0, 0 and the shrunk size, though the surface
    // itself is as large as the cell.
    m_Callback->DrawCustomCell(m_Control, columnId, rowId, selected, surface->GetSurface(),
                               GuiRect(0, 0, shrunk.rect.width(), shrunk.rect.height()));
    DrawMemorySurface(painter, surface.get(), cell, nullptr);
}

QWidget* TableViewItemDelegateQObject::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                    const QModelIndex& index) const
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCellOfIndex(index, rowId);
    TableViewControlItemData data;
    // A null editor tells Qt that the cell is not edited; this also happens when the owner has no
    // data for it.
    if (record == nullptr || !m_Callback->GetItemData(m_Control, record->m_ColumnId, rowId, data))
        return nullptr;
    switch (record->m_Type)
    {
        case TABLE_COLUMN_EDITABLE_TEXT:
        {
            auto* edit = new QLineEdit(parent);
            edit->setText(ToQString(data.m_Text));
            edit->selectAll();
            return edit;
        }
        case TABLE_COLUMN_CHECK_BOX:
        {
            auto* box = new QCheckBox(parent);
            box->setChecked(data.m_Checked);
            return box;
        }
        case TABLE_COLUMN_CHOICE:
        {
            // The entries are asked for only when an editor is made, and go into the record that
            // already holds the current text.
            m_Callback->GetItemChoices(m_Control, record->m_ColumnId, rowId, data);
            auto* combo = new QComboBox(parent);
            combo->setMaxVisibleItems(kChoiceVisibleItems);
            QStringList choices;
            ToQStringList(data.m_Choices, choices);
            combo->addItems(choices);
            // A text that is not among the entries gives -1, which leaves the combo box without a
            // current entry.
            combo->setCurrentIndex(choices.indexOf(ToQString(data.m_Text)));
            return combo;
        }
        case TABLE_COLUMN_EDITABLE_VALUE:
        {
            auto* spin = new QSpinBox(parent);
            // The range must come before the value, because a spin box clamps what it is given:
            // with Qt's default of 0 to 99, a value of 150 would end up as 99.
            if (data.m_HasRange)
                spin->setRange(data.m_Minimum, data.m_Maximum);
            spin->setValue(data.m_Value);
            spin->setSingleStep(data.m_Step);
            return spin;
        }
        default: return nullptr;
    }
}

// createEditor has already filled the widget. The base class would write the model's data into it,
// over the user's input, whenever Qt refreshes an open editor.
void TableViewItemDelegateQObject::setEditorData(QWidget*, const QModelIndex&) const
{
}

void TableViewItemDelegateQObject::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                const QModelIndex& index) const
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCellOfIndex(index, rowId);
    if (record == nullptr)
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Copied out so the record is not needed once the callback runs, as the owner's code may
    // change the columns.
    const int columnId = record->m_ColumnId;
    const int type = record->m_Type;
    auto* combo = qobject_cast<QComboBox*>(editor);
    auto* spin = qobject_cast<QSpinBox*>(editor);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // The widget was made for the type the column had then; if it does not fit the present type,
    // the input is dropped.
    const bool matches = (type == TABLE_COLUMN_CHOICE && combo != nullptr) ||
                         (type == TABLE_COLUMN_EDITABLE_VALUE && spin != nullptr) ||
                         (type == TABLE_COLUMN_EDITABLE_TEXT && edit != nullptr);
    TableViewControlItemData data;
    // The record is fetched anew and only the edited field is replaced, so the others go back as
    // the owner just gave them. If the owner answers false, nothing is written.
    if (!matches || !m_Callback->GetEditableItemData(m_Control, columnId, rowId, data))
        return;
    if (type == TABLE_COLUMN_CHOICE)
        data.m_Text = FromQString(combo->currentText());
    else if (type == TABLE_COLUMN_EDITABLE_VALUE)
        data.m_Value = spin->value();
    else
        data.m_Text = FromQString(edit->text());
    m_Callback->SetItemData(m_Control, columnId, rowId, data);
}

void TableViewItemDelegateQObject::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCellOfIndex(index, rowId);
    if (record != nullptr && record->m_Type == TABLE_COLUMN_CHECK_BOX)
    {
        // The same rectangle as in PaintCheckBox, so the editor lies over the painted box.
        editor->setGeometry(CheckBoxRect(option.rect));
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

// Answering false leaves the event to the view, which goes on to report the click that toggles a
// check box.
bool TableViewItemDelegateQObject::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                               const QModelIndex&)
{
    if (event->type() == QEvent::MouseButtonRelease)
        m_LastRelease = static_cast<QMouseEvent*>(event)->pos();
    return false;
}

// The position within the cell is not looked at, so a click beside the box toggles it too.
void TableViewItemDelegateQObject::clicked(const QModelIndex& index)
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCellOfIndex(index, rowId);
    if (record == nullptr || record->m_Type != TABLE_COLUMN_CHECK_BOX)
        return;
    const int columnId = record->m_ColumnId;
    TableViewControlItemData data;
    if (!m_Callback->GetEditableItemData(m_Control, columnId, rowId, data))
        return;
    // Flips the state the owner has just reported, not the one last painted.
    data.m_Checked = !data.m_Checked;
    m_Callback->SetItemData(m_Control, columnId, rowId, data);
    // The repaint asks the owner again, so the box shows what was really stored. The view is
    // tested because SetItemData runs the owner's code first.
    if (!m_View.isNull())
        m_View->update(index);
}
