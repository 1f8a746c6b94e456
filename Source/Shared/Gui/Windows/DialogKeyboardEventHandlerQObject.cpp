/*
 * Gives a dialog the first say on Return and Escape key presses; everything else passes through to
 * Qt untouched.
 */
#include "Gui/Windows/DialogKeyboardEventHandlerQObject.h"

#include "Gui/Windows/GuiDialog.h"

#include <QEvent>
#include <QKeyEvent>

bool DialogKeyboardEventHandlerQObject::FiltersKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (modifiers == Qt::NoModifier)
        return true;
    // Qt marks the numeric pad's Enter with the keypad flag, so the test for no modifiers above
    // would turn it away.
    return key == Qt::Key_Enter && (modifiers & Qt::KeypadModifier);
}

bool DialogKeyboardEventHandlerQObject::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_Dialog->WantsReturnAndEscape())
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!FiltersKey(keyEvent->key(), keyEvent->modifiers()))
        return false;
    return m_Dialog->OnReturnOrEscape(keyEvent->key() != Qt::Key_Escape);
}
