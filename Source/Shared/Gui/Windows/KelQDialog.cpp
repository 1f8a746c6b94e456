/*
 * Ties a Qt dialog's focus policy to the framework dialog behind it. The answer is read only at
 * construction and in SetDialog.
 */
#include "Gui/Windows/KelQDialog.h"

#include "Gui/Windows/GuiDialog.h"

#include <QFocusEvent>

KelQDialog::KelQDialog(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    UpdateFocusPolicy();
}

void KelQDialog::SetDialog(GuiDialog* dialog)
{
    m_Dialog = dialog;
    UpdateFocusPolicy();
}

bool KelQDialog::ShouldAcceptKeyboardFocus() const
{
    return m_Dialog == nullptr || m_Dialog->ShouldAcceptKeyboardFocus();
}

void KelQDialog::UpdateFocusPolicy()
{
    setFocusPolicy(ShouldAcceptKeyboardFocus() ? Qt::TabFocus : Qt::NoFocus);
}

void KelQDialog::focusInEvent(QFocusEvent* event)
{
    QDialog::focusInEvent(event);
    // The argument is true for Tab, which moves forward, and false for Backtab; focus gained
    // otherwise, as by a click, stays.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}
