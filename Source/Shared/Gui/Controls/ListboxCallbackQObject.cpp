/*
 * Forwards two signals of the list widget to the callback, passing the control and not the item.
 * The slots use m_Callback without a test, so it has to stay valid for as long as the bridge is
 * connected.
 */
#include "Gui/Controls/ListboxCallbackQObject.h"

#include "Gui/Controls/ListBoxCallback.h"

#include <QListWidget>

ListboxCallbackQObject::ListboxCallbackQObject(GuiListBox* control, QListWidget* list, ListBoxCallback* callback) :
    m_Control(control),
    m_Callback(callback)
{
    connect(list, &QListWidget::itemSelectionChanged, this, &ListboxCallbackQObject::itemSelectionChanged);
    connect(list, &QListWidget::itemDoubleClicked, this, &ListboxCallbackQObject::itemDoubleClicked);
}

void ListboxCallbackQObject::itemSelectionChanged()
{
    m_Callback->OnSelectionChanged(m_Control);
}

void ListboxCallbackQObject::itemDoubleClicked(QListWidgetItem*)
{
    m_Callback->OnItemDoubleClicked(m_Control);
}
