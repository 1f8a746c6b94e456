/*
 * Forwards the end of a Qt dialog to its GuiDialog as OK or Cancel.
 */
#include "Gui/Windows/DialogListenerQObject.h"

#include "Gui/Windows/GuiDialog.h"

#include <QDialog>

DialogListenerQObject::DialogListenerQObject(GuiDialog* dialog) : m_Dialog(dialog), m_Connected(false)
{
    // For a widget that is not a QDialog the cast gives null, and m_Connected stays false.
    if (auto* widget = qobject_cast<QDialog*>(dialog->GetWidget().Get()))
        m_Connected = static_cast<bool>(connect(widget, &QDialog::finished, this, &DialogListenerQObject::finished));
}

void DialogListenerQObject::finished(int result)
{
    if (result == QDialog::Accepted)
        m_Dialog->HandleOkOrCancel(true);
    else if (result == QDialog::Rejected)
        m_Dialog->HandleOkOrCancel(false);
}
