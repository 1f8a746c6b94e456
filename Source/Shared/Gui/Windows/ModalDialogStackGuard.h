// ModalDialogStackGuard: keeps a dialog on the application's modal-dialog stack for one
// scope. It pushes only when a windowed application with a stack exists, and pops only
// what it pushed, also when an exception leaves the scope.
#pragma once

#include "Utils/NonCopyable.h"

class ApplicationModalDialogStack;
class GuiDialog;

class ModalDialogStackGuard : public NonCopyable
{
public:
    explicit ModalDialogStackGuard(GuiDialog* dialog);
    ~ModalDialogStackGuard();

private:
    GuiDialog* m_Dialog;
    // Null when nothing was pushed.
    ApplicationModalDialogStack* m_Stack;
};
