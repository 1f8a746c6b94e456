// KelQDialog: the dialog widget the form loader makes for a form whose class is
// QDialog. It points back to the framework dialog that runs it, which sets and clears
// that pointer itself (a form loaded alone has none).
//
// Whether the dialog accepts the keyboard focus (the framework dialog's
// ShouldAcceptKeyboardFocus, true without one) is given to Qt as the widget's focus
// policy: Qt::TabFocus when it does, Qt::NoFocus when it does not. The dialog never
// holds the focus on Tab's behalf: focus that reaches it by Tab or Backtab moves on
// to the next child that takes it, so its children's tab order stays as the form
// made it.
#pragma once

#include <QDialog>

class GuiDialog;

class KelQDialog : public QDialog
{
    Q_OBJECT

public:
    // No window flags beyond the dialog's own.
    explicit KelQDialog(QWidget* parent = nullptr);

    // Not owned; null when no framework dialog runs this widget.
    GuiDialog* GetDialog() const { return m_Dialog; }
    // Also sets the focus policy from the dialog's answer.
    void SetDialog(GuiDialog* dialog);
    // The framework dialog's answer; true without one.
    bool ShouldAcceptKeyboardFocus() const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void UpdateFocusPolicy();

    GuiDialog* m_Dialog = nullptr;
};
