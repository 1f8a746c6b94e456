/*
 * Runs a list control on top of a QListWidget that comes from a form or is made here. Each
 * operation looks the widget up again and checks it, so a missing list gives an empty answer.
 * Texts, icons and numbers live in the Qt items, while attached pointers and the signal connection
 * are kept by ListBoxImp, which must therefore be told when items go. Mouse, key and tool tip
 * events do not pass through ListBoxImp but go straight to the callback.
 */
#include "Gui/Controls/GuiListBox.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Controls/ListBoxCallback.h"
#include "Gui/Controls/ListBoxImp.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Utils/StringConversions.h"

#include <QFontMetrics>
#include <QIcon>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

namespace {

// How the sorting order treats a value: by number or as text.
enum ValueClass
{
    // The numbers rank the classes from narrow to wide: operator< takes the larger one of two
    // values, so a new class must be placed with that in mind.
    VALUE_INTEGRAL = 0,
    VALUE_REAL = 1,
    VALUE_OTHER = 2,
};

ValueClass ClassOf(const QVariant& value)
{
    // Cast to int because several of the cases, such as Long, Short and Float, are QMetaType
    // numbers without a name in QVariant::Type.
    switch (static_cast<int>(value.type()))
    {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort: return VALUE_INTEGRAL;
        case QMetaType::Double:
        case QMetaType::Float: return VALUE_REAL;
        // Strings land here, and so does the invalid QVariant of an item without display data.
        default: return VALUE_OTHER;
    }
}

// The items AddItem makes: a sorted list orders numbers by value and texts without
// regard to case.
class QCaseInsensitiveListWidgetItem : public QListWidgetItem
{
public:
    explicit QCaseInsensitiveListWidgetItem(const QString& text) : QListWidgetItem(text) {}

    bool operator<(const QListWidgetItem& other) const override
    {
        const QVariant mine = data(Qt::DisplayRole);
        const QVariant theirs = other.data(Qt::DisplayRole);
        // The wider class decides for both sides: 2 against 2.5 compares as doubles, 2 against
        // "abc" as text. An item whose display data is a string counts as text even if it holds
        // digits, so "10" comes before "9".
        switch (std::max(ClassOf(mine), ClassOf(theirs)))
        {
            case VALUE_INTEGRAL: return mine.toLongLong() < theirs.toLongLong();
            case VALUE_REAL: return mine.toDouble() < theirs.toDouble();
            default: return mine.toString().toLower() < theirs.toString().toLower();
        }
    }
};

// The sorting flag is set while the list is still empty, so each later insertion is placed by Qt
// according to the items' operator<.
GuiWidgetHandle MakeListWidget(GuiWindow* parent, int x, int y, int width, int height, bool sorted,
                               bool singleSelection)
{
    GuiWidgetHandle handle = MakeControlWidget<QListWidget>(parent, x, y, width, height);
    auto* list = static_cast<QListWidget*>(handle.Get());
    list->setSortingEnabled(sorted);
    list->setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    return handle;
}

} // namespace

GuiListBox::GuiListBox(GuiWindow* parent, ListBoxCallback* callback, const ControlId& id, bool verticalScrollBar) :
    GuiControlWindow(parent, id)
{
    if (QListWidget* list = GetQListWidget())
        list->verticalScrollBar()->setVisible(verticalScrollBar);
    Construct(callback);
}

// The int only tells this overload apart; unlike the one above, it leaves the scroll bar as the
// form set it up.
GuiListBox::GuiListBox(GuiWindow* parent, ListBoxCallback* callback, int, const ControlId& id) :
    GuiControlWindow(parent, id)
{
    Construct(callback);
}

GuiListBox::GuiListBox(GuiWindow* parent, ListBoxCallback* callback, const ControlId& id, int x, int y, int width,
                       int height, bool sorted, bool singleSelection) :
    GuiControlWindow(parent, MakeListWidget(parent, x, y, width, height, sorted, singleSelection), id)
{
    SetOwnsWidget(true);
    Construct(callback);
}

// Defaulted here, where ListBoxImp is a complete type; the header only declares it.
GuiListBox::~GuiListBox() = default;

void GuiListBox::Construct(ListBoxCallback* callback)
{
    // Must come before SetCallback, which goes through m_Imp without a check.
    m_Imp.Reset(new ListBoxImp(this));
    SetToolTipMode(true);
    SetCallback(callback);
}

QListWidget* GuiListBox::GetQListWidget()
{
    return qobject_cast<QListWidget*>(GetQWidget(this));
}

// The callback is reached by two ways, and both are switched here: m_Callback serves the mouse,
// key and tool tip handlers, the connection in ListBoxImp serves the list's signals. The pointer
// is not owned, so it must be replaced before the callback is destroyed.
void GuiListBox::SetCallback(ListBoxCallback* callback)
{
    m_Callback = callback;
    m_Imp.Get()->Connect(callback, GetQListWidget());
}

void GuiListBox::SetUpdatesEnabled(bool enabled)
{
    if (QListWidget* list = GetQListWidget())
        list->setUpdatesEnabled(enabled);
}

int GuiListBox::GetCount()
{
    QListWidget* list = GetQListWidget();
    return list != nullptr ? list->count() : 0;
}

int GuiListBox::AddItem(const Kel::String& text)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return -1;
    auto* item = new QCaseInsensitiveListWidgetItem(ToQString(text));
    list->addItem(item);
    // Asked after the insertion, since a sorted list may have put the item anywhere. The list owns
    // the item from addItem on.
    return list->row(item);
}

int GuiListBox::AddItemWithData(const Kel::String& text, int data)
{
    // The data goes to the row AddItem reports, not to the last one, which would be another item
    // in a sorted list.
    const int row = AddItem(text);
    if (row >= 0)
        SetItemData(row, data);
    return row;
}

int GuiListBox::AddItemWithData64(const Kel::String& text, uint64_t data)
{
    const int row = AddItem(text);
    if (row >= 0)
        SetItemData64(row, data);
    return row;
}

// Makes a plain QListWidgetItem, without the case-insensitive order of AddItem's items. Qt clamps
// the index: below 0 inserts at the top, past the end appends. A list with sorting switched on
// ignores the index and picks the place itself, so the row is read back.
int GuiListBox::InsertItem(const Kel::String& text, int index)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return -1;
    auto* item = new QListWidgetItem(ToQString(text));
    list->insertItem(index, item);
    return list->row(item);
}

// Scans from the top and stops at the first text that is greater, so the list must already be in
// this order. With "apple", "pear", "pear", a further "pear" goes to row 3; "Zebra" goes to row 0,
// because capitals come before small letters.
int GuiListBox::InsertItemSorted(const Kel::String& text)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return -1;
    int at = 0;
    // The framework's text order: case-sensitive, without locale.
    while (at < list->count() && CompareText(FromQString(list->item(at)->text()).c_str(), text.c_str()) <= 0)
        ++at;
    return InsertItem(text, at);
}

int GuiListBox::RemoveItem(int index)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr || list->item(index) == nullptr)
        return -1;
    // takeItem hands the item over to the caller, so it has to be deleted here. Forget comes
    // first, while the address still belongs to this item; a later item could be allocated at the
    // same one.
    QListWidgetItem* item = list->takeItem(index);
    m_Imp.Get()->Forget(item);
    delete item;
    return index;
}

void GuiListBox::RemoveAllItems()
{
    if (QListWidget* list = GetQListWidget())
        list->clear();
    // clear() deletes the items, so nothing kept for their addresses may stay behind. This runs
    // even when the list itself is gone.
    m_Imp.Get()->ForgetAll();
}

Kel::String GuiListBox::GetItemText(int index)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    return item != nullptr ? FromQString(item->text()) : Kel::String();
}

int GuiListBox::FindItem(const Kel::String& text)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return -1;
    for (int row = 0; row < list->count(); ++row)
        if (IsEqualToQString(text, list->item(row)->text()))
            return row;
    return -1;
}

void GuiListBox::SetItemIcon(int index, const ResId& icon)
{
    QListWidget* list = GetQListWidget();
    if (QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr)
        item->setIcon(QIcon(GetQtResourcePath(icon, true)));
}

// Uses the same Qt::UserRole slot as SetItemData64, so an item holds one number and the later call
// replaces the earlier. The pointer of SetItemPointer is stored elsewhere and is not touched.
void GuiListBox::SetItemData(int index, int data)
{
    QListWidget* list = GetQListWidget();
    if (QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr)
        item->setData(Qt::UserRole, data);
}

int GuiListBox::GetItemData(int index)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    return item != nullptr ? item->data(Qt::UserRole).toInt() : 0;
}

void GuiListBox::SetItemData64(int index, uint64_t data)
{
    QListWidget* list = GetQListWidget();
    if (QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr)
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
}

int64_t GuiListBox::GetItemData64(int index)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    if (item == nullptr)
        return 0;
    // An item without user data holds an invalid QVariant, which does not convert, so it reads
    // like a stored 0. Data set as unsigned comes back signed: the largest uint64_t reads as -1,
    // and a cast back to uint64_t restores it.
    bool converts = false;
    const qlonglong value = item->data(Qt::UserRole).toLongLong(&converts);
    return converts ? value : 0;
}

// Kept by item and not by row, so the pointer stays with its item when other rows are inserted,
// removed or sorted.
void GuiListBox::SetItemPointer(int index, void* pointer)
{
    QListWidget* list = GetQListWidget();
    if (QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr)
        m_Imp.Get()->SetPointer(item, pointer);
}

void* GuiListBox::GetItemPointer(int index)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    return item != nullptr ? m_Imp.Get()->GetPointer(item) : nullptr;
}

int GuiListBox::FindItemByPointer(void* pointer)
{
    QListWidget* list = GetQListWidget();
    return list != nullptr ? m_Imp.Get()->FindPointer(pointer, list) : -1;
}

// With several items selected this is the first in Qt's selection order, which need not be the
// topmost row; GetSelectedIndexes gives them sorted.
int GuiListBox::GetSelectedIndex()
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

std::vector<int> GuiListBox::GetSelectedIndexes()
{
    std::vector<int> rows;
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return rows;
    for (QListWidgetItem* item : list->selectedItems())
        rows.push_back(list->row(item));
    // selectedItems() promises no row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int GuiListBox::GetSelectedCount()
{
    QListWidget* list = GetQListWidget();
    return list != nullptr ? list->selectedItems().size() : 0;
}

Kel::String GuiListBox::GetSelectedText()
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return Kel::String();
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? Kel::String() : FromQString(selected.first()->text());
}

void GuiListBox::GetSelectedTexts(Kel::StringList& texts)
{
    if (QListWidget* list = GetQListWidget())
        for (QListWidgetItem* item : list->selectedItems())
            texts.Append(FromQString(item->text()));
}

bool GuiListBox::IsItemSelected(int index)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    return item != nullptr && item->isSelected();
}

bool GuiListBox::IsMultiSelection()
{
    QListWidget* list = GetQListWidget();
    // Every mode other than SingleSelection counts as multiple, not just ExtendedSelection.
    return list != nullptr && list->selectionMode() != QAbstractItemView::SingleSelection;
}

void GuiListBox::SelectItem(int index)
{
    SetItemSelected(index, true);
}

// In an extended selection the other items keep their state, so repeated calls add up; in a single
// selection, selecting one item replaces the former. The list scrolls to the item on deselecting
// too.
void GuiListBox::SetItemSelected(int index, bool selected)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    if (item == nullptr)
        return;
    item->setSelected(selected);
    list->scrollToItem(item);
}

// Selects just the first of several equal texts, while SelectItems takes all of them.
int GuiListBox::SelectItemByText(const Kel::String& text)
{
    const int row = FindItem(text);
    if (row >= 0)
        SelectItem(row);
    return row;
}

void GuiListBox::SelectItems(const Kel::StringList& texts, bool selected)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return;
    // Going through the rows on the outside reaches every duplicate in the list. Texts that match
    // nothing are skipped, and rows that match no text are not changed directly. Each match
    // scrolls the list, so the view ends at the last one.
    for (int row = 0; row < list->count(); ++row)
        for (size_t i = 0; i < texts.GetCount(); ++i)
            if (IsEqualToQString(texts.GetAt(i), list->item(row)->text()))
            {
                SetItemSelected(row, selected);
                break;
            }
}

void GuiListBox::SelectRange(int first, int last)
{
    QListWidget* list = GetQListWidget();
    if (list == nullptr)
        return;
    // Compared before first is clamped, so that SelectRange(0, -1) clears the selection.
    if (last < first)
    {
        list->clearSelection();
        return;
    }
    if (list->count() == 0)
        return;
    // In a list of five rows, SelectRange(-3, 1) selects rows 0 and 1, and SelectRange(3, 10) rows
    // 3 and 4. With first past the end all rows are deselected, and since item(from) is then null,
    // nothing scrolls.
    const int from = std::max(first, 0);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSelected(row >= from && row <= last);
    if (QListWidgetItem* item = list->item(from))
        list->scrollToItem(item);
}

void GuiListBox::ClearSelection()
{
    if (QListWidget* list = GetQListWidget())
        list->clearSelection();
}

void GuiListBox::OnMouseDown(int button, HotKeyCode modifiers, int x, int y)
{
    if (m_Callback != nullptr)
        m_Callback->OnMouseDown(this, button, modifiers, x, y);
}

void GuiListBox::OnMouseUp(int button, HotKeyCode modifiers, int x, int y)
{
    if (m_Callback != nullptr)
        m_Callback->OnMouseUp(this, button, modifiers, x, y);
}

bool GuiListBox::OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver*, bool autoRepeat)
{
    if (m_Callback != nullptr)
        m_Callback->OnKeyDown(this, key, repeatCount, autoRepeat);
    return false;
}

bool GuiListBox::OnKeyUp(HotKeyCode key, IKeyboardEventReceiver*, bool autoRepeat)
{
    if (m_Callback != nullptr)
        m_Callback->OnKeyUp(this, key, autoRepeat);
    return false;
}

Kel::String GuiListBox::GetToolTipText(const GuiPoint& point)
{
    QListWidget* list = GetQListWidget();
    QListWidgetItem* item = list != nullptr ? list->itemAt(point.m_X, point.m_Y) : nullptr;
    if (item == nullptr)
        return Kel::String();
    Kel::String own;
    // The callback's own text wins; only when it gives none is the item's width looked at. A text
    // 250 pixels wide in a list of 200 shows itself as the tip, one of 120 shows nothing. The
    // measure is the text alone against the whole widget, without icon or scroll bar.
    if (m_Callback != nullptr && m_Callback->GetItemToolTip(this, list->row(item), own))
        return own;
    if (list->fontMetrics().boundingRect(item->text()).width() >= list->width())
        return FromQString(item->text());
    return Kel::String();
}
