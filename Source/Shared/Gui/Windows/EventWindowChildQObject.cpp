/*
 * Turns the signals of one child widget into a command of the window or into the end of a dialog.
 * The constructor chooses the signals from the child's class, id and parent; whether the window is
 * a dialog is asked only when a signal arrives.
 */
#include "Gui/Windows/EventWindowChildQObject.h"

#include "Gui/Windows/DialogResultHandler.h"
#include "Gui/Windows/EventWindow.h"
#include "Gui/Windows/QtControlIds.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QDialogButtonBox>

namespace {

const int kOkId = 1;
const int kCancelId = 2;

bool IsOkOrCancel(const ControlId& id)
{
    return !id.IsNamed() && (id.GetId() == kOkId || id.GetId() == kCancelId);
}

bool IsInButtonBox(const QObject* child)
{
    return qobject_cast<const QDialogButtonBox*>(child->parent()) != nullptr;
}

} // namespace

EventWindowChildQObject::EventWindowChildQObject(QObject* child, EventWindow* window) : m_Child(child), m_Window(window)
{
    if (auto* box = qobject_cast<QDialogButtonBox*>(child))
    {
        connect(box, &QDialogButtonBox::accepted, this, &EventWindowChildQObject::accepted);
        connect(box, &QDialogButtonBox::rejected, this, &EventWindowChildQObject::rejected);
    }
    // The box already reports its buttons 1 and 2 through accepted and rejected, so a second
    // report is avoided.
    if (IsOkOrCancel(GetControlResId(child)) && IsInButtonBox(child))
        return;
    // Any child with a clicked() signal, of whatever class: only a connect by name finds it.
    if (HasSignal(child, "clicked()"))
        connect(child, SIGNAL(clicked()), this, SLOT(clicked()));
}

void EventWindowChildQObject::clicked()
{
    if (!m_Child)
        return;
    const ControlId id = GetControlResId(m_Child);
    if (AsDialog(m_Window) != nullptr && IsOkOrCancel(id))
    {
        // A button may have got its id or its box after the constructor looked, so the test is
        // repeated: inside a box, the box ends the dialog.
        if (!IsInButtonBox(m_Child))
            EndDialog(id.GetId() == kOkId);
        return;
    }
    m_Window->DispatchCommand(id);
}

void EventWindowChildQObject::accepted()
{
    EndDialog(true);
}

void EventWindowChildQObject::rejected()
{
    EndDialog(false);
}

void EventWindowChildQObject::EndDialog(bool ok)
{
    ManagedWindow* dialog = AsDialog(m_Window);
    DialogResultHandler handler = GetDialogResultHandler();
    if (dialog != nullptr && handler != nullptr)
        handler(dialog, ok);
}
