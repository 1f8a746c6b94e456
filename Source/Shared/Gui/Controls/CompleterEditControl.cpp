/*
 * Gives a line edit a fresh QCompleter each time the list is set, and reports the user's pick. A
 * pick goes from the completer to the bridge, which asks the control for its listener at that
 * moment. Both helper objects are held in QPointers, because Qt may delete the completer first.
 */
#include "Gui/Controls/CompleterEditControl.h"

#include "Gui/Controls/CompleterCallback.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringList>

CompleterCallbackQObject::CompleterCallbackQObject(QCompleter* completer, CompleterEditControl* control) :
    m_Control(control)
{
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, &CompleterCallbackQObject::activated);
}

void CompleterCallbackQObject::activated(const QString& text)
{
    if (CompleterCallback* listener = m_Control->GetListener())
        listener->OnCompletionChosen(FromQString(text));
}

CompleterEditControl::CompleterEditControl(GuiWindow* parent, EditControlCallback* callback,
                                           CompleterCallback* listener, const ControlId& id, bool unused) :
    EditControl(parent, callback, id, unused),
    m_Listener(listener)
{
}

CompleterEditControl::~CompleterEditControl()
{
    m_Completions.Clear();
    // The bridge has no Qt parent, so the control must delete it. Deleting through a QPointer that
    // is already null does nothing.
    delete m_Bridge.data();
    delete m_Completer.data();
}

void CompleterEditControl::SetCompletions(const Kel::StringList& completions)
{
    m_Completions = completions;
    QLineEdit* edit = GetQLineEdit();
    if (!edit)
        return;
    QStringList texts;
    ToQStringList(completions, texts);
    QCompleter* completer = new QCompleter(texts, edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The line edit deletes the completer it had when it was its parent.
    edit->setCompleter(completer);
    // Already null if the line edit deleted the old completer in the step above; otherwise it is
    // deleted here, once the new one is installed.
    delete m_Completer.data();
    m_Completer = completer;
    CompleterCallbackQObject* bridge = new CompleterCallbackQObject(completer, this);
    delete m_Bridge.data();
    m_Bridge = bridge;
}

bool CompleterEditControl::HasCompletion(const Kel::String& text) const
{
    for (size_t i = 0; i < m_Completions.GetCount(); ++i)
        if (m_Completions.GetAt(i) == text)
            return true;
    return false;
}

Kel::String CompleterEditControl::GetCurrentCompletion() const
{
    return m_Completer ? FromQString(m_Completer->currentCompletion()) : Kel::String();
}

void CompleterEditControl::OnFocusIn()
{
    QLineEdit* edit = GetQLineEdit();
    // A second focus-in without a focus-out between them leaves the user's selection alone.
    if (edit && !m_Focused)
        edit->selectAll();
    m_Focused = true;
}

void CompleterEditControl::OnFocusOut()
{
    m_Focused = false;
}
