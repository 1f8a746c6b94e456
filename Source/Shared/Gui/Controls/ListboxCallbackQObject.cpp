#include "Gui/Windows/ListboxCallbackQObject.h"

#include "Gui/Controls/ListBoxCallback.h"

ListboxCallbackQObject::ListboxCallbackQObject(GuiListBox* control, QObject* list, ListBoxCallback* callback) :
    m_Control(control),
    m_Callback(callback)
{
    connect(list, SIGNAL(itemSelectionChanged()), this, SLOT(itemSelectionChanged()));
    connect(list, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(itemDoubleClicked(QListWidgetItem*)));
}

void ListboxCallbackQObject::itemSelectionChanged()
{
    m_Callback->OnSelectionChanged(m_Control);
}

void ListboxCallbackQObject::itemDoubleClicked(QListWidgetItem*)
{
    m_Callback->OnItemDoubleClicked(m_Control);
}
