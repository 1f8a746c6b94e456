// KelQDialog: the dialog widget the form loader makes for a form whose class is
// QDialog. It points back to the framework dialog that runs it, which sets and clears
// that pointer itself (a form loaded alone has none).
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
    void SetDialog(GuiDialog* dialog) { m_Dialog = dialog; }

private:
    GuiDialog* m_Dialog = nullptr;
};
