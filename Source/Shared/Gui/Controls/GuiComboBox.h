// GuiComboBox: the drop-down list control over a QComboBox, normally the framework's
// KelComboBoxQWidget. Items carry texts, integer or 64-bit user data and owned data
// objects (ListData). The owner hears through its ComboBoxCallback of the user's actions
// only: changes the program makes run with the widget's signals blocked, except
// SelectItemByData and SetText. Adding to a box without current item keeps it without
// one, and keeps the text typed into an empty editable box. A clipped current text is
// the box's tool tip. Without a QComboBox every operation does nothing and answers its
// empty value; the line-edit operations need an editable box. GUI thread only.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Utils/KelStringList.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TOwnedPtrVector.h"

#include <cstdint>

class ComboBoxCallback;
class ComboBoxCallbackQObject;
class ListData;
class QComboBox;

class GuiComboBox : public GuiControlWindow
{
public:
    // Styles of the code-made box.
    enum
    {
        STYLE_EDITABLE = 2,
    };

    // callback: null allowed.
    GuiComboBox(GuiWindow* parent, ComboBoxCallback* callback, const ControlId& id);
    GuiComboBox(GuiWindow* parent, ComboBoxCallback* callback, const GuiWidgetHandle& widget, int id);
    // A new KelComboBoxQWidget in the parent's widget at (x, y), width wide and as high as
    // its size hint (height is not used); editable for STYLE_EDITABLE, without completer
    // unless completer, inserting alphabetically when sorted. Not owned: the parent's
    // widget deletes it.
    GuiComboBox(GuiWindow* parent, ComboBoxCallback* callback, int id, int x, int y, int width, int height, bool sorted,
                int style, bool completer);
    ~GuiComboBox() override;

    QComboBox* GetQComboBox();
    int GetCount();
    // -1 when no item is current.
    int GetCurrentIndex();
    // -1 clears the current item; an index outside the items changes nothing.
    void SetCurrentIndex(int index);
    // The first item whose user data is exactly data; reported as the user's choice.
    void SelectItemByData(int data);
    Kel::String GetCurrentText();
    Kel::String GetItemText(int index);
    // The first item with exactly that text (case-sensitive); -1 when none.
    int FindItem(const Kel::String& text);
    // Makes the item with that text current and answers its index; otherwise an
    // editable box shows the text, and -1 is the answer.
    int SelectItem(const Kel::String& text);
    // The index of the first item with that text.
    int AddItem(const Kel::String& text);
    void AddItems(const Kel::StringList& texts);
    // An index past the end appends; the index the item got.
    int InsertItem(const Kel::String& text, unsigned index);
    // Before the first item that sorts after it (lower case, locale-aware); equal items
    // stay before it.
    int InsertItemSorted(const Kel::String& text);
    void RemoveItem(int index);
    // The data objects are kept until the box goes.
    void RemoveAllItems();
    void SetItemData(int index, int value);
    // 0 for an item without user data.
    int GetItemData(int index);
    void SetItemData64(int index, uint64_t value);
    int64_t GetItemData64(int index);
    // The box takes the object, also for an index outside the items.
    void SetItemListData(int index, ListData* data);
    // Null for an item never given one.
    ListData* GetItemListData(int index);

    // The line edit of an editable box.
    void SetCursorPosition(int position);
    int GetCursorPosition();
    // (-1, -1) without selection; last inclusive.
    void GetEditSelection(int& first, int& last);
    void SetEditSelection(int first, int last);
    void ReplaceSelectedText(const Kel::String& text);
    void RemoveCompleter();

    // Opens or closes the list, then gives the line edit the focus.
    void ShowPopup(bool show);
    void SetCallback(ComboBoxCallback* callback);
    int GetPopupSelectionCount();

    // The edit text; an editable box reports it.
    void SetText(const Kel::String& text) override;
    void SetFont(const GuiFont& font) override;
    Kel::String GetToolTipText(const GuiPoint& point) override;

private:
    void Construct();
    // Keeps the box without current item, and an empty editable box's text, while items
    // are added.
    template <typename Add>
    void AddKeepingState(Add add);

    ComboBoxCallback* m_Callback;
    TOwnedPtrVector<ListData> m_ListData;
    TOwnedPtr<ComboBoxCallbackQObject> m_Bridge;
};
