/*
 * Translates Qt signals of a text widget into calls on an EditControlCallback. The constructor
 * picks the connections from the widget's real class, and each slot then forwards to the callback
 * with the control as argument. Both factory functions build the same object, so the choice
 * between them does not affect the wiring.
 */
#include "Gui/Controls/EditboxCallbackQObject.h"

#include "Gui/Controls/EditControlCallback.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// The bridge is the receiver of each connection, so Qt drops them when either the bridge or the
// widget is destroyed. Replacing a bridge therefore needs no explicit disconnect.
EditboxCallbackQObject::EditboxCallbackQObject(EditControl* control, QObject* edit, EditControlCallback* callback) :
    m_Edit(edit),
    m_Control(control),
    m_Callback(callback)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
    {
        connect(plain, &QPlainTextEdit::textChanged, this, &EditboxCallbackQObject::textChanged);
        return;
    }
    // Any other edit is a line edit; a widget of another kind has none of its signals.
    auto* line = qobject_cast<QLineEdit*>(edit);
    // Covers a null edit as well, since both casts then answer null; the bridge stays without
    // connections.
    if (line == nullptr)
        return;
    connect(line, &QLineEdit::textEdited, this, &EditboxCallbackQObject::textEdited);
    connect(line, &QLineEdit::selectionChanged, this, &EditboxCallbackQObject::selectionChanged);
    connect(line, &QLineEdit::returnPressed, this, &EditboxCallbackQObject::returnPressed);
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

// Connected for line edits but forwards nothing: EditControlCallback has no operation for a
// selection change.
void EditboxCallbackQObject::selectionChanged()
{
}

void EditboxCallbackQObject::returnPressed()
{
    m_Callback->OnReturnPressed(m_Control);
}
