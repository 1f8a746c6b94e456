/*
 * Creates the dialog's Qt helper objects on demand and keeps them across repeated shows, moving
 * the key filter if the form's widget has changed.
 */
#include "Gui/Windows/GuiDialogImp.h"

GuiDialogImp::~GuiDialogImp()
{
    // The guarded pointer is null if the widget went first.
    if (m_FilteredWidget && m_KeyboardHandler)
        m_FilteredWidget->removeEventFilter(m_KeyboardHandler.get());
    m_MaskedEditControls.reset();
    m_KeyboardHandler.reset();
    m_Listener.reset();
}

void GuiDialogImp::MakeListener()
{
    if (!m_Listener)
        m_Listener = std::make_unique<DialogListenerQObject>(m_Dialog);
}

bool GuiDialogImp::InstallKeyboardHandler(QWidget* widget)
{
    if (!m_KeyboardHandler)
        m_KeyboardHandler = std::make_unique<DialogKeyboardEventHandlerQObject>(m_Dialog);
    if (m_FilteredWidget != widget)
    {
        if (m_FilteredWidget)
            m_FilteredWidget->removeEventFilter(m_KeyboardHandler.get());
        widget->installEventFilter(m_KeyboardHandler.get());
        m_FilteredWidget = widget;
    }
    return true;
}

void GuiDialogImp::KeepMaskedEditControls(IFormMaskList* list)
{
    // Must not be the list already kept, because reset would delete it and keep a dangling
    // pointer.
    if (list != nullptr)
        m_MaskedEditControls.reset(list);
}
