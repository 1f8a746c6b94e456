/*
 * Connects a progress dialog's canceled signal to a slot that cancels the dialog and then tells
 * the listener.
 */
#include "Gui/Windows/ProgressDialogCallbackQObject.h"

#include "Gui/Windows/ProgressDialogCallback.h"

#include <QProgressDialog>

ProgressDialogCallbackQObject::ProgressDialogCallbackQObject(ProgressDialogCallback* listener,
                                                             QProgressDialog* dialog) :
    m_Listener(listener),
    m_Dialog(dialog)
{
    if (dialog)
        connect(dialog, &QProgressDialog::canceled, this, &ProgressDialogCallbackQObject::cancelled);
}

void ProgressDialogCallbackQObject::cancelled()
{
    // QProgressDialog::cancel does not emit canceled itself, so this call does not re-enter the
    // slot.
    if (m_Dialog)
        m_Dialog->cancel();
    if (m_Listener)
        m_Listener->OnCancelled();
}
