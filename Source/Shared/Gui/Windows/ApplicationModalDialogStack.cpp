/*
 * Keeps pointers to the running modal dialogs and tells the registered listeners about each push
 * and pop. The stack changes first, so listeners see the new state.
 */
#include "Gui/Windows/ApplicationModalDialogStack.h"

#include <algorithm>

void ApplicationModalDialogStack::Push(GuiDialog* dialog)
{
    m_Stack.push_back(dialog);
    // A listener must not add or remove listeners in its callback: that would invalidate this
    // loop's iterators.
    for (IModalDialogStackListener* listener : m_Listeners)
        listener->OnModalDialogPushed(dialog, GetCount());
}

void ApplicationModalDialogStack::Pop(GuiDialog* dialog)
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
    for (IModalDialogStackListener* listener : m_Listeners)
        listener->OnModalDialogPopped(dialog, GetCount());
}

void ApplicationModalDialogStack::AddListener(IModalDialogStackListener* listener)
{
    if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void ApplicationModalDialogStack::RemoveListener(IModalDialogStackListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}
