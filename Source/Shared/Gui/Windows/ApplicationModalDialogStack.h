// ApplicationModalDialogStack: the framework dialogs running modally, innermost last.
// A dialog's modal run pushes it when it starts and pops it when it ends; the dialogs
// are never owned.
#pragma once

#include "Utils/NonCopyable.h"

#include <deque>
#include <vector>

class GuiDialog;

class IModalDialogStackListener
{
public:
    virtual ~IModalDialogStackListener() {}
    virtual void OnModalDialogPushed(GuiDialog* dialog, int count) = 0;
    virtual void OnModalDialogPopped(GuiDialog* dialog, int count) = 0;
};

class ApplicationModalDialogStack : public NonCopyable
{
public:
    ApplicationModalDialogStack() = default;

    // Puts the dialog on top, then tells the listeners the new count.
    void Push(GuiDialog* dialog);
    // Removes the top entry whatever the argument (nothing when empty), then tells the
    // listeners the dialog given and the new count.
    void Pop(GuiDialog* dialog);
    int GetCount() const { return static_cast<int>(m_Stack.size()); }
    // Null when empty.
    GuiDialog* Top() const { return m_Stack.empty() ? nullptr : m_Stack.back(); }

    // Not owned; null and duplicates are ignored.
    void AddListener(IModalDialogStackListener* listener);
    void RemoveListener(IModalDialogStackListener* listener);

private:
    std::deque<GuiDialog*> m_Stack;
    std::vector<IModalDialogStackListener*> m_Listeners;
};
