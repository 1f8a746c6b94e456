#include "Gui/Controls/EditControlImp.h"

void EditControlImp::Connect(EditControlCallback* callback, QObject* edit, bool plainText)
{
    m_Callback = callback;
    if (callback == nullptr || edit == nullptr)
        m_Bridge.Reset(nullptr);
    else if (plainText)
        m_Bridge.Reset(EditboxCallbackQObject::CreateForPlainTextEdit(m_Control, edit, callback));
    else
        m_Bridge.Reset(EditboxCallbackQObject::CreateForLineEdit(m_Control, edit, callback));
}
