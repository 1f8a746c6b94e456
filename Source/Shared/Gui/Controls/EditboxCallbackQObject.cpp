#include "Gui/Windows/EditboxCallbackQObject.h"

#include "Gui/Controls/EditControlCallback.h"

#include <QPlainTextEdit>

EditboxCallbackQObject::EditboxCallbackQObject(EditControl* control, QObject* edit, EditControlCallback* callback) :
    m_Edit(edit),
    m_Control(control),
    m_Callback(callback)
{
    if (IsPlainTextEdit())
    {
        connect(edit, SIGNAL(textChanged()), this, SLOT(textChanged()));
        return;
    }
    connect(edit, SIGNAL(textEdited(const QString&)), this, SLOT(textEdited(const QString&)));
    connect(edit, SIGNAL(selectionChanged()), this, SLOT(selectionChanged()));
    connect(edit, SIGNAL(returnPressed()), this, SLOT(returnPressed()));
}

EditboxCallbackQObject* EditboxCallbackQObject::CreateForLineEdit(EditControl* control, QObject* edit,
                                                                  EditControlCallback* callback)
{
    return new EditboxCallbackQObject(control, edit, callback);
}

EditboxCallbackQObject* EditboxCallbackQObject::CreateForPlainTextEdit(EditControl* control, QObject* edit,
                                                                       EditControlCallback* callback)
{
    return new EditboxCallbackQObject(control, edit, callback);
}

bool EditboxCallbackQObject::IsPlainTextEdit() const
{
    return qobject_cast<QPlainTextEdit*>(m_Edit) != nullptr;
}

void EditboxCallbackQObject::textEdited(const QString&)
{
    m_Callback->OnTextChanged(m_Control);
}

void EditboxCallbackQObject::textChanged()
{
    m_Callback->OnTextChanged(m_Control);
}

void EditboxCallbackQObject::selectionChanged()
{
}

void EditboxCallbackQObject::returnPressed()
{
    m_Callback->OnReturnPressed(m_Control);
}
