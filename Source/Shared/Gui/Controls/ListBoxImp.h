// ListBoxImp: the Qt side of a GuiListBox: the pointers attached to its items and the
// signal bridge of its callback (none while there is no callback).
#pragma once

#include "Gui/Controls/ListboxCallbackQObject.h"
#include "Utils/TOwnedPtr.h"

#include <map>

class GuiListBox;
class ListBoxCallback;
class QListWidget;
class QListWidgetItem;

class ListBoxImp
{
public:
    explicit ListBoxImp(GuiListBox* control) : m_Control(control) {}
    ListBoxImp(const ListBoxImp&) = delete;
    ListBoxImp& operator=(const ListBoxImp&) = delete;

    // A bridge for the callback over the list; none for a null callback or list.
    void Connect(ListBoxCallback* callback, QListWidget* list);

    void SetPointer(QListWidgetItem* item, void* pointer) { m_Pointers[item] = pointer; }
    // Null when none is attached.
    void* GetPointer(QListWidgetItem* item) const;
    // The row of the list's item with that pointer, the first in address order among
    // several; -1 when none. Only items still in the list are looked at.
    int FindPointer(void* pointer, const QListWidget* list) const;
    void Forget(QListWidgetItem* item) { m_Pointers.erase(item); }
    void ForgetAll() { m_Pointers.clear(); }

private:
    GuiListBox* m_Control;
    std::map<QListWidgetItem*, void*> m_Pointers;
    TOwnedPtr<ListboxCallbackQObject> m_Bridge;
};
