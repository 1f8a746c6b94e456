// DialogKeyboardEventHandlerQObject: the Return and Escape filter of a dialog's widget.
// While the dialog's WantsReturnAndEscape answers true, a key press that FiltersKey
// accepts goes to OnReturnOrEscape first (Return and Enter as Return); when that answers
// true the key is consumed, otherwise Qt handles it (Escape rejects the dialog, Return
// presses the default button). GUI thread only.
#pragma once

#include <QObject>
#include <Qt>

class GuiDialog;

class DialogKeyboardEventHandlerQObject : public QObject
{
    Q_OBJECT

public:
    // No Qt parent; the dialog is not owned and must outlive the handler.
    explicit DialogKeyboardEventHandlerQObject(GuiDialog* dialog) : m_Dialog(dialog) {}

    // Escape, Return and Enter count without modifiers; with any modifier only Enter
    // carrying the keypad flag counts.
    static bool FiltersKey(int key, Qt::KeyboardModifiers modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GuiDialog* m_Dialog;
};
