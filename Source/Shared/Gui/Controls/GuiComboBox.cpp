/*
 * Wraps a QComboBox whose pointer is looked up again for each operation, so a vanished widget ends
 * the call early instead of leaving a stale pointer. All constructors bind the widget, make the
 * bridge and finish in Construct, which also hands the callback to a KelComboBoxQWidget. The
 * callback is therefore known in several places, and SetCallback must keep them in step. Items
 * store integers directly under Qt::UserRole, but for a ListData they store just its position in
 * m_ListData, which owns the objects.
 */
#include "Gui/Controls/GuiComboBox.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Controls/ComboBoxCallback.h"
#include "Gui/Controls/ComboBoxCallbackQObject.h"
#include "Gui/Controls/KelComboBoxListViewQObject.h"
#include "Gui/Controls/KelComboBoxQWidget.h"
#include "Gui/Controls/LineEditSelection.h"
#include "Gui/Controls/ListData.h"
#include "Gui/Controls/WindowSignalBlocker.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <cstdint>

namespace {

// Where an item keeps its data object's position, apart from the user data
// SetItemData writes, so that an item never given an object has none.
const int kListDataRole = Qt::UserRole + 1;

// The order matters: setEditable creates the line edit together with Qt's default completer, so
// the completer can be removed only afterwards. The height comes from the size hint, which needs
// the finished widget.
GuiWidgetHandle MakeComboWidget(GuiWindow* parent, int x, int y, int width, bool sorted, int style, bool completer)
{
    GuiWidgetHandle handle = MakeControlWidget<KelComboBoxQWidget>(parent, x, y, -1, -1);
    auto* box = static_cast<KelComboBoxQWidget*>(handle.Get());
    box->resize(width, box->sizeHint().height());
    box->setEditable(style == GuiComboBox::STYLE_EDITABLE);
    if (!completer)
        box->setCompleter(nullptr);
    // Qt applies this policy to text the user enters in an editable box. AddItem still appends, so
    // a program that wants its items in order uses InsertItemSorted.
    if (sorted)
        box->setInsertPolicy(QComboBox::InsertAlphabetically);
    return handle;
}

} // namespace

GuiComboBox::GuiComboBox(GuiWindow* parent, ComboBoxCallback* callback, const ControlId& id) :
    GuiControlWindow(parent, id),
    m_Callback(callback),
    m_Bridge(new ComboBoxCallbackQObject(callback, this, GetQComboBox()))
{
    Construct();
}

GuiComboBox::GuiComboBox(GuiWindow* parent, ComboBoxCallback* callback, const GuiWidgetHandle& widget, int id) :
    GuiControlWindow(parent, widget, ControlId(id)),
    m_Callback(callback),
    m_Bridge(new ComboBoxCallbackQObject(callback, this, GetQComboBox()))
{
    Construct();
}

GuiComboBox::GuiComboBox(GuiWindow* parent, ComboBoxCallback* callback, int id, int x, int y, int width, int,
                         bool sorted, int style, bool completer) :
    GuiControlWindow(parent, MakeComboWidget(parent, x, y, width, sorted, style, completer), ControlId(id)),
    m_Callback(callback),
    m_Bridge(new ComboBoxCallbackQObject(callback, this, GetQComboBox()))
{
    Construct();
}

GuiComboBox::~GuiComboBox()
{
    // A form's widget may outlive the control.
    if (auto* box = qobject_cast<KelComboBoxQWidget*>(GetQComboBox()))
        box->SetCallback(nullptr, nullptr);
}

// Runs from the constructor bodies, when the widget is bound and m_Callback is set. The popup
// limit is worked out once here and isn't renewed when the box moves to another place or screen.
void GuiComboBox::Construct()
{
    SetToolTipMode(true);
    QComboBox* box = GetQComboBox();
    if (auto* own = qobject_cast<KelComboBoxQWidget*>(box))
        own->SetCallback(this, m_Callback);
    if (box == nullptr)
        return;
    // As many items as fit between the box and the bottom of its window's screen.
    const int screen = GetScreenIndexOfWindow(GetParentWindow());
    const std::vector<GuiRect> screens = GetScreenRects();
    // The box's own preferred height serves as the height of one row; zero or less would spoil the
    // division below.
    const int itemHeight = box->sizeHint().height();
    if (screen < 0 || screen >= static_cast<int>(screens.size()) || itemHeight <= 0)
        return;
    const GuiRect& rect = screens[static_cast<size_t>(screen)];
    // With a screen from 0 to 1080, a frame bottom of 300 and a row height of 24, room is 780 and
    // the list shows at most 32 items. The 64-bit arithmetic keeps extreme coordinates from
    // overflowing.
    const int64_t room = int64_t(rect.m_Bottom) - rect.m_Top - GetPositioner()->GetFrameRect().m_Bottom;
    if (room > 0)
        box->setMaxVisibleItems(static_cast<int>(room / itemHeight));
}

QComboBox* GuiComboBox::GetQComboBox()
{
    return qobject_cast<QComboBox*>(GetQWidget(this));
}

int GuiComboBox::GetCount()
{
    QComboBox* box = GetQComboBox();
    return box != nullptr ? box->count() : 0;
}

int GuiComboBox::GetCurrentIndex()
{
    QComboBox* box = GetQComboBox();
    return box != nullptr ? box->currentIndex() : -1;
}

void GuiComboBox::SetCurrentIndex(int index)
{
    QComboBox* box = GetQComboBox();
    // Qt would take an index outside the items as -1.
    if (box == nullptr || index < -1 || index >= box->count())
        return;
    WindowSignalBlocker blocker(this);
    box->setCurrentIndex(index);
}

void GuiComboBox::SelectItemByData(int data)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return;
    // Without a match the current item stays. No signal blocker is used here, unlike in
    // SelectItem, and that is what lets the bridge see the change.
    const int index = box->findData(data, Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

Kel::String GuiComboBox::GetCurrentText()
{
    QComboBox* box = GetQComboBox();
    return box != nullptr ? FromQString(box->currentText()) : Kel::String();
}

Kel::String GuiComboBox::GetItemText(int index)
{
    QComboBox* box = GetQComboBox();
    return box != nullptr ? FromQString(box->itemText(index)) : Kel::String();
}

int GuiComboBox::FindItem(const Kel::String& text)
{
    QComboBox* box = GetQComboBox();
    return box != nullptr ? box->findText(ToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
}

int GuiComboBox::SelectItem(const Kel::String& text)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return -1;
    WindowSignalBlocker blocker(this);
    // A text that isn't in the list changes just the line edit, not the current index. In a box
    // that isn't editable a miss changes nothing.
    const int index = FindItem(text);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(ToQString(text));
    return index;
}

// Callers check for a null box first, since it is used here unchecked. Qt makes the first item
// added to an empty box current and copies its text into the line edit. If the user typed "abc"
// into an empty box and "one" is added, the index becomes 0 and the text "one"; the steps below
// set the index back to -1 and then restore "abc".
template <typename Add>
void GuiComboBox::AddKeepingState(Add add)
{
    QComboBox* box = GetQComboBox();
    WindowSignalBlocker blocker(this);
    // The text needs saving only while the box is empty, because adding to a box that has items
    // doesn't select one.
    const bool keepText = box->isEditable() && box->count() == 0 && box->lineEdit() != nullptr;
    const QString text = keepText ? box->lineEdit()->text() : QString();
    const bool noneCurrent = box->currentIndex() == -1;
    add(box);
    // Clearing the current item also clears the edit text, so it goes first, and only
    // when the items made one current.
    if (noneCurrent && box->currentIndex() != -1)
        box->setCurrentIndex(-1);
    if (keepText)
        box->setEditText(text);
}

int GuiComboBox::AddItem(const Kel::String& text)
{
    if (GetQComboBox() == nullptr)
        return 0;
    AddKeepingState([&](QComboBox* box) { box->addItem(ToQString(text)); });
    // This is a search, not the place of the new item: adding "a" to a box holding "a" and "b"
    // puts it at 2 but returns 0. Code that goes on to attach data to a duplicate must not rely on
    // this result.
    return FindItem(text);
}

void GuiComboBox::AddItems(const Kel::StringList& texts)
{
    if (GetQComboBox() == nullptr)
        return;
    QStringList items;
    ToQStringList(texts, items);
    AddKeepingState([&](QComboBox* box) { box->addItems(items); });
}

int GuiComboBox::InsertItem(const Kel::String& text, unsigned index)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return 0;
    WindowSignalBlocker blocker(this);
    const int count = box->count();
    // The comparison is made unsigned, so a -1 passed by a caller becomes the largest value and
    // appends. With 3 items, index 7 also gives 3.
    const int at = index >= static_cast<unsigned>(count) ? count : static_cast<int>(index);
    box->insertItem(at, ToQString(text));
    return at;
}

// Expects the items to be in this order already, since the scan stops at the first one that sorts
// later. Inserting "Banana" into "Apple", "banana", "Cherry" passes the first two and returns 2.
int GuiComboBox::InsertItemSorted(const Kel::String& text)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return 0;
    WindowSignalBlocker blocker(this);
    const QString item = ToQString(text);
    const QString lower = item.toLower();
    int at = 0;
    while (at < box->count() && QString::localeAwareCompare(box->itemText(at).toLower(), lower) <= 0)
        ++at;
    box->insertItem(at, item);
    return at;
}

void GuiComboBox::RemoveItem(int index)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr || index < 0 || index >= box->count())
        return;
    WindowSignalBlocker blocker(this);
    box->removeItem(index);
}

void GuiComboBox::RemoveAllItems()
{
    if (QComboBox* box = GetQComboBox())
    {
        WindowSignalBlocker blocker(this);
        box->clear();
    }
}

// Shares Qt::UserRole with SetItemData64, so an item holds one value or the other and the later
// call wins.
void GuiComboBox::SetItemData(int index, int value)
{
    if (QComboBox* box = GetQComboBox())
        box->setItemData(index, value, Qt::UserRole);
}

int GuiComboBox::GetItemData(int index)
{
    QComboBox* box = GetQComboBox();
    return box != nullptr ? box->itemData(index, Qt::UserRole).toInt() : 0;
}

void GuiComboBox::SetItemData64(int index, uint64_t value)
{
    if (QComboBox* box = GetQComboBox())
        box->setItemData(index, QVariant::fromValue<qulonglong>(value), Qt::UserRole);
}

int64_t GuiComboBox::GetItemData64(int index)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return 0;
    bool converts = false;
    const qlonglong value = box->itemData(index, Qt::UserRole).toLongLong(&converts);
    // An item without user data yields an invalid QVariant, which doesn't convert and so reads as
    // 0.
    return converts ? value : 0;
}

void GuiComboBox::SetItemListData(int index, ListData* data)
{
    // The count before the append is the new object's position, so the third object gets 2.
    // Nothing here takes objects out of m_ListData, so stored positions stay valid when items are
    // inserted, removed or shifted. Giving an item a second object just redirects it; the first
    // stays owned until the control is destroyed.
    const qulonglong position = m_ListData.GetCount();
    m_ListData.Append(data);
    if (QComboBox* box = GetQComboBox())
        box->setItemData(index, position, kListDataRole);
}

ListData* GuiComboBox::GetItemListData(int index)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return nullptr;
    bool converts = false;
    const qulonglong position = box->itemData(index, kListDataRole).toULongLong(&converts);
    // The conversion flag separates an item without an object from one at position 0, since both
    // would read as 0.
    return converts && position < m_ListData.GetCount() ? m_ListData.GetAt(position) : nullptr;
}

void GuiComboBox::SetCursorPosition(int position)
{
    QComboBox* box = GetQComboBox();
    if (box != nullptr && box->lineEdit() != nullptr)
        box->lineEdit()->setCursorPosition(position);
}

int GuiComboBox::GetCursorPosition()
{
    QComboBox* box = GetQComboBox();
    return box != nullptr && box->lineEdit() != nullptr ? box->lineEdit()->cursorPosition() : -1;
}

void GuiComboBox::GetEditSelection(int& first, int& last)
{
    QComboBox* box = GetQComboBox();
    GetLineEditSelection(box != nullptr ? box->lineEdit() : nullptr, first, last);
}

void GuiComboBox::SetEditSelection(int first, int last)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return;
    WindowSignalBlocker blocker(this);
    SetLineEditSelection(box->lineEdit(), first, last);
}

void GuiComboBox::ReplaceSelectedText(const Kel::String& text)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr || box->lineEdit() == nullptr)
        return;
    int first = -1;
    int last = -1;
    GetLineEditSelection(box->lineEdit(), first, last);
    if (first < 0 || last < first)
        return;
    WindowSignalBlocker blocker(this);
    QString whole = box->lineEdit()->text();
    // last is inclusive, hence the + 1. In "hello world" with 6 to 10 selected, replacing by "all"
    // removes 5 characters and gives "hello all". Setting the whole text afterwards drops the
    // selection and moves the cursor to the end.
    whole.replace(first, last - first + 1, ToQString(text));
    box->lineEdit()->setText(whole);
}

void GuiComboBox::RemoveCompleter()
{
    QComboBox* box = GetQComboBox();
    // Qt accepts a completer setting only while the box has a line edit.
    if (box != nullptr && box->isEditable())
        box->setCompleter(nullptr);
}

void GuiComboBox::ShowPopup(bool show)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return;
    if (show)
        box->showPopup();
    else
        box->hidePopup();
    if (box->lineEdit() != nullptr)
        box->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// The control, the bridge and the widget each keep the pointer. Updating all of them together
// prevents calls to a callback that its owner has already deleted.
void GuiComboBox::SetCallback(ComboBoxCallback* callback)
{
    m_Callback = callback;
    m_Bridge.Get()->SetCallback(callback);
    if (auto* box = qobject_cast<KelComboBoxQWidget*>(GetQComboBox()))
        box->SetCallback(this, callback);
}

int GuiComboBox::GetPopupSelectionCount()
{
    auto* box = qobject_cast<KelComboBoxQWidget*>(GetQComboBox());
    KelComboBoxListViewQObject* view = box != nullptr ? box->GetListView() : nullptr;
    return view != nullptr ? view->GetSelectedCount() : 0;
}

void GuiComboBox::SetText(const Kel::String& text)
{
    // Qt ignores this for a box that isn't editable.
    if (QComboBox* box = GetQComboBox())
        box->setEditText(ToQString(text));
}

void GuiComboBox::SetFont(const GuiFont& font)
{
    GuiControlWindow::SetFont(font);
    QComboBox* box = GetQComboBox();
    // The font pointer is dereferenced, so a null font must be stopped here, although the base
    // class has already been given it.
    if (box != nullptr && box->lineEdit() != nullptr && !font.IsNull())
        box->lineEdit()->setFont(*font.GetQFont());
}

// The callback is asked first, and when it returns true its text is final, even if empty.
// Otherwise the current text is measured against the visible field: 120 pixels in a field of 100
// gives a tip, 80 gives none, and an exact fit counts as clipped.
Kel::String GuiComboBox::GetToolTipText(const GuiPoint&)
{
    QComboBox* box = GetQComboBox();
    if (box == nullptr)
        return Kel::String();
    Kel::String own;
    if (m_Callback != nullptr && m_Callback->GetItemToolTip(this, box->currentIndex(), own))
        return own;
    QStyleOptionComboBox option;
    // initFrom fills in just the general widget state. The combo-specific fields are set by hand
    // because the style uses them to compute the edit field, which leaves out the frame and the
    // arrow.
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QString text = box->currentText();
    if (box->fontMetrics().boundingRect(text).width() >= field.width())
        return FromQString(text);
    return Kel::String();
}
