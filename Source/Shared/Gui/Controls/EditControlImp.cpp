/*
 * Stands between the signal bridge and the owner's callback, passing itself to the bridge as the
 * callback so that it can hold back text changes while Quiet is in force.
 */
#include "Gui/Controls/EditControlImp.h"

void EditControlImp::Connect(EditControlCallback* callback, QObject* edit, bool plainText)
{
    m_Callback = callback;
    if (callback == nullptr || edit == nullptr)
        m_Bridge.Reset(nullptr);
    else if (plainText)
        m_Bridge.Reset(EditboxCallbackQObject::CreateForPlainTextEdit(m_Control, edit, this));
    else
        m_Bridge.Reset(EditboxCallbackQObject::CreateForLineEdit(m_Control, edit, this));
}

void EditControlImp::OnTextChanged(EditControl* control)
{
    // m_Callback needs no null test: a bridge exists only when Connect was given a callback.
    if (!m_Quiet)
        m_Callback->OnTextChanged(control);
}

void EditControlImp::OnReturnPressed(EditControl* control)
{
    m_Callback->OnReturnPressed(control);
}
