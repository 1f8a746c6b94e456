// GuiDialogImp: the Qt side of a GuiDialog: the listener that turns the Qt dialog's end
// into a command, the Return and Escape filter, and the masked fields of its form. Only
// GuiDialog uses it.
#pragma once

#include "Gui/Windows/DialogKeyboardEventHandlerQObject.h"
#include "Gui/Windows/DialogListenerQObject.h"
#include "Gui/Windows/FormMasker.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class GuiDialog;

class GuiDialogImp
{
public:
    explicit GuiDialogImp(GuiDialog* dialog) : m_Dialog(dialog) {}
    // Takes the filter off the widget, then deletes the masked fields, the filter and
    // the listener, in that order.
    virtual ~GuiDialogImp();
    GuiDialogImp(const GuiDialogImp&) = delete;
    GuiDialogImp& operator=(const GuiDialogImp&) = delete;

    // Made the first time; later calls keep it.
    void MakeListener();
    // Made once, installed on the widget once; true when installed there.
    bool InstallKeyboardHandler(QWidget* widget);
    // Takes the list (null allowed: nothing changes), deleting the one kept before.
    void KeepMaskedEditControls(IFormMaskList* list);

private:
    GuiDialog* m_Dialog;
    std::unique_ptr<DialogListenerQObject> m_Listener;
    std::unique_ptr<DialogKeyboardEventHandlerQObject> m_KeyboardHandler;
    // Where the filter is installed.
    QPointer<QWidget> m_FilteredWidget;
    std::unique_ptr<IFormMaskList> m_MaskedEditControls;
};
