// MacAlertQWidget: the application-modal alert behind every question and notice of the
// framework (GuiWindow::AskYesNoCancel, AskYesNo, ShowMessage, and the foundation's
// alerts while the application runs): the application's icon on the left, a bold
// heading, the message below it, and a row of standard buttons that answer to
// "Ctrl+" and the first letter or digit of their text. Heading and message are shown as
// plain text. The window has a title bar (the application's display name) without
// minimise or close button and a fixed width of 422 pixels; its height follows the
// texts.
//
// Made on the stack of the asking code: built, Run, read, destroyed. GUI thread only.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QAbstractButton;
class QKeySequence;
class QPushButton;

class MacAlertQWidget : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 422;
    static constexpr int kMinimumButtonWidth = 90;

    // buttons: QDialogButtonBox standard buttons. The parent may be null.
    MacAlertQWidget(const QString& heading, const QString& message, QDialogButtonBox::StandardButtons buttons,
                    QWidget* parent);

    // Nothing when the box has no such button.
    void SetButtonText(QDialogButtonBox::StandardButton button, const QString& text);
    // Gives the buttons their shortcuts and the default, runs the alert modally and
    // answers the button clicked; closed without a click (Escape, closing the window):
    // Cancel when the box has it, else No when it has it, else 0.
    int Run();

    // "Ctrl+" and the upper case of the first character of the text whose upper case is
    // a letter or digit; empty when there is none.
    static QKeySequence MakeShortcut(const QString& text);

public slots:
    // Records the button's standard value, then accepts (accept or yes role) or rejects.
    void buttonClicked(QAbstractButton* button);

protected:
    // A key matching a button's shortcut (partly or fully) clicks the first such button
    // of the box; other keys get the dialog's own handling.
    void keyPressEvent(QKeyEvent* event) override;
    // Claims the keys of the buttons' shortcuts, so that they reach keyPressEvent.
    bool event(QEvent* event) override;

private:
    QPushButton* FindButtonForKey(const QKeyEvent* event) const;
    void SetUpShortcutsAndDefault();

    QDialogButtonBox* m_ButtonBox;
    int m_ClickedButton;
};
