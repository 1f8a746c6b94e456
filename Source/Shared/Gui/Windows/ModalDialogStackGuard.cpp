/*
 * Pushes a dialog on construction and pops it on destruction. The stack found at the start is
 * remembered, so the pop goes to the same stack without asking the application again.
 */
#include "Gui/Windows/ModalDialogStackGuard.h"

#include "Gui/Windows/ApplicationModalDialogStack.h"
#include "Gui/Windows/GuiWindowedApplication.h"

ModalDialogStackGuard::ModalDialogStackGuard(GuiDialog* dialog) : m_Dialog(dialog), m_Stack(nullptr)
{
    if (GuiWindowedApplication* application = GuiWindowedApplication::GetInstance())
        m_Stack = application->GetModalDialogStack();
    if (m_Stack != nullptr)
        m_Stack->Push(m_Dialog);
}

ModalDialogStackGuard::~ModalDialogStackGuard()
{
    if (m_Stack != nullptr)
        m_Stack->Pop(m_Dialog);
}
