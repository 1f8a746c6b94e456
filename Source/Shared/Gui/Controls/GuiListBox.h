// GuiListBox: the list control over a QListWidget: text items with optional icon,
// integer or 64-bit user data and an attached pointer (not owned), single or extended
// selection, optional sorting (numbers numerically, texts without regard to case, for
// items added with AddItem). Unlike the other controls it does not hide the program's
// selection changes from its callback. A text too wide for the list is its item's tool
// tip. Without a QListWidget every operation does nothing and answers its empty value;
// bad rows select nothing and read empty values. GUI thread only.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Utils/KelStringList.h"
#include "Utils/ResId.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>
#include <vector>

class ListBoxCallback;
class ListBoxImp;
class QListWidget;

class GuiListBox : public GuiControlWindow
{
public:
    // Over the form's list; its vertical scroll bar shown or hidden by the flag.
    // callback: null allowed.
    GuiListBox(GuiWindow* parent, ListBoxCallback* callback, const ControlId& id, bool verticalScrollBar);
    // Over the form's list; the third argument is not used.
    GuiListBox(GuiWindow* parent, ListBoxCallback* callback, int unused, const ControlId& id);
    // A new list in the parent's widget, owned by the control.
    GuiListBox(GuiWindow* parent, ListBoxCallback* callback, const ControlId& id, int x, int y, int width, int height,
               bool sorted, bool singleSelection);
    ~GuiListBox() override;

    QListWidget* GetQListWidget();
    // Replaces the bridge; null (or no list) leaves none.
    void SetCallback(ListBoxCallback* callback);
    void SetUpdatesEnabled(bool enabled);

    int GetCount();
    // The row the item got (a sorted list places it); -1 without list.
    int AddItem(const Kel::String& text);
    int AddItemWithData(const Kel::String& text, int data);
    int AddItemWithData64(const Kel::String& text, uint64_t data);
    int InsertItem(const Kel::String& text, int index);
    // Before the first item it sorts before (case-sensitive, code points); equal items
    // stay before it.
    int InsertItemSorted(const Kel::String& text);
    // The row, or -1 when there was no item there.
    int RemoveItem(int index);
    void RemoveAllItems();
    Kel::String GetItemText(int index);
    // The first row with exactly that text; -1 when none.
    int FindItem(const Kel::String& text);
    // ":/bitmaps/<name>" as the item's icon.
    void SetItemIcon(int index, const ResId& icon);
    void SetItemData(int index, int data);
    // 0 for an item without user data.
    int GetItemData(int index);
    void SetItemData64(int index, uint64_t data);
    int64_t GetItemData64(int index);
    void SetItemPointer(int index, void* pointer);
    void* GetItemPointer(int index);
    int FindItemByPointer(void* pointer);

    // -1 when nothing is selected.
    int GetSelectedIndex();
    // Ascending.
    std::vector<int> GetSelectedIndexes();
    int GetSelectedCount();
    Kel::String GetSelectedText();
    // Appends the texts in the list's own selection order.
    void GetSelectedTexts(Kel::StringList& texts);
    bool IsItemSelected(int index);
    bool IsMultiSelection();
    // Each also scrolls the item into view.
    void SelectItem(int index);
    void SetItemSelected(int index, bool selected);
    int SelectItemByText(const Kel::String& text);
    void SelectItems(const Kel::StringList& texts, bool selected);
    // Rows first to last (first below 0 counts as 0) selected, every other row not;
    // last before first deselects all.
    void SelectRange(int first, int last);
    void ClearSelection();

    void OnMouseDown(int button, HotKeyCode modifiers, int x, int y) override;
    void OnMouseUp(int button, HotKeyCode modifiers, int x, int y) override;
    // Tell the callback; the key always goes on to the list.
    bool OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver* receiver, bool autoRepeat) override;
    bool OnKeyUp(HotKeyCode key, IKeyboardEventReceiver* receiver, bool autoRepeat) override;
    Kel::String GetToolTipText(const GuiPoint& point) override;

private:
    void Construct(ListBoxCallback* callback);

    ListBoxCallback* m_Callback = nullptr;
    TOwnedPtr<ListBoxImp> m_Imp;
};
