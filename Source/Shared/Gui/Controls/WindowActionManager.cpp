/*
 * Creates a window's actions and decides which keyboard shortcut each one carries at the moment.
 * AssignShortcuts() takes the keys from a hot key table and filters them through m_Suppressed,
 * which remembers what was withheld. There are two kinds of suppression: selected sequences,
 * recorded by command id, and all shortcuts at once, saved by action number. Each has its own
 * restore method, which writes the remembered shortcuts back to the QActions and then empties the
 * memory.
 */
#include "Gui/Controls/WindowActionManager.h"

#include "Gui/Controls/SuppressedKeyboardShortcutsManager.h"
#include "Gui/Controls/WindowAction.h"
#include "Gui/Controls/WindowActionProvider.h"
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/HotKeyTable.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindow.h"

#include <QAction>
#include <QWidget>

namespace {

// The context Qt gets for a key's context: Qt has none beyond 3.
Qt::ShortcutContext ToQtContext(int context)
{
    // The Qt values run from 0 to 3, so 2 passes through as ApplicationShortcut, while -1 or 4
    // falls back to WindowShortcut.
    return context >= Qt::WidgetShortcut && context <= Qt::WidgetWithChildrenShortcut
               ? static_cast<Qt::ShortcutContext>(context)
               : Qt::WindowShortcut;
}

// The command id an action's object name reads as; 0 or less names none.
int CommandIdOf(const QAction* action)
{
    // Reverses what the WindowAction constructor wrote: command id 57 became the name "57" and
    // reads as 57 again.
    return FromQString(action->objectName()).ToInt();
}

} // namespace

WindowActionManager::WindowActionManager(GuiWindow* window, WindowActionManagerCallback* callback,
                                         WindowActionManager* secondary) :
    m_Window(window),
    m_Callback(callback),
    m_Secondary(secondary),
    m_Suppressed(new SuppressedKeyboardShortcutsManager())
{
}

WindowActionManager::~WindowActionManager()
{
    m_Suppressed.Reset(nullptr);
    for (WindowAction* action : m_Actions)
        delete action;
}

void WindowActionManager::CreateActions(int count, WindowActionProvider* provider)
{
    // The provider is replaced even when the actions exist already; their names and ids then stay
    // as first created.
    m_Provider = provider;
    if (!m_Actions.empty())
        return;
    QWidget* widget = m_Window ? m_Window->GetWidget().Get() : nullptr;
    for (int number = 0; number < count; ++number)
    {
        Kel::String name = L"command " + Kel::String::FromInt(number);
        // Without a provider the id stays -1, which the suppression records treat as no command.
        int commandId = -1;
        Kel::String extraText;
        if (provider)
        {
            name = provider->GetActionName(number);
            commandId = provider->GetCommandId(number);
            extraText = provider->GetActionExtraText(number);
        }
        WindowAction* action = new WindowAction(number, commandId, name, extraText);
        if (widget)
            widget->addAction(action->GetQAction());
        action->Connect(this);
        // Appending in number order makes the position equal the action number, which GetAction()
        // relies on.
        m_Actions.push_back(action);
    }
}

WindowAction* WindowActionManager::GetAction(int number) const
{
    return number >= 0 && number < GetActionCount() ? m_Actions[number] : nullptr;
}

WindowAction* WindowActionManager::FindActionForCommand(int commandId) const
{
    // A number out of range from the provider becomes null in GetAction().
    return m_Provider ? GetAction(m_Provider->FindActionNumber(commandId)) : nullptr;
}

void WindowActionManager::SetActionEnabled(int number, bool enabled)
{
    if (WindowAction* action = GetAction(number))
        action->SetEnabled(enabled);
}

bool WindowActionManager::IsActionEnabled(int number) const
{
    WindowAction* action = GetAction(number);
    return action && action->IsEnabled();
}

void WindowActionManager::ClearActionShortcut(int number)
{
    if (WindowAction* action = GetAction(number))
        action->ClearShortcut();
}

void WindowActionManager::AssignShortcuts(const HotKeyTable& table)
{
    // Old records go first; otherwise a later restore could put back a key from the previous
    // table.
    m_Suppressed.Get()->ClearRecords();
    for (WindowAction* action : m_Actions)
        AssignShortcut(action, table);
}

void WindowActionManager::AssignShortcut(WindowAction* windowAction, const HotKeyTable& table)
{
    QAction* action = windowAction->GetQAction();
    if (!action)
        return;
    HotKeyCode key;
    QKeySequence sequence;
    Qt::ShortcutContext context = Qt::WindowShortcut;
    // A text editing key counts as no hot key: the sequence stays empty and clears the action's
    // shortcut below.
    if (table.GetFirstHotKey(windowAction->GetNumber(), key) && !key.IsTextEditingKey())
    {
        sequence = key.ToQKeySequence();
        context = ToQtContext(key.GetShortcutContext());
    }
    // The new key goes to the saved set and the action stays without one. If Ctrl+S was saved for
    // action 2 and the table now says Ctrl+D, RestoreAllShortcuts() gives Ctrl+D.
    if (m_Suppressed.Get()->IsSuppressingAll())
    {
        // Given back by RestoreAllShortcuts.
        m_Suppressed.Get()->ReplaceSavedShortcut(windowAction->GetNumber(), {sequence, context});
        action->setShortcut(QKeySequence());
        return;
    }
    // The withheld key is recorded by command id, so RestoreSuppressedShortcuts() can set it
    // although the action never carried it.
    if (!sequence.isEmpty() && m_Suppressed.Get()->IsSuppressed(sequence))
    {
        m_Suppressed.Get()->RecordSuppressed(sequence, CommandIdOf(action));
        sequence = QKeySequence();
    }
    action->setShortcut(sequence);
    action->setShortcutContext(context);
}

int WindowActionManager::SuppressShortcuts(const std::vector<HotKeyCode*>& keys)
{
    // Null and invalid keys are skipped. The list is completed before the actions are checked
    // against it.
    for (const HotKeyCode* key : keys)
        if (key && key->IsValid())
            m_Suppressed.Get()->AddSuppressed(key->ToQKeySequence());
    int taken = 0;
    for (WindowAction* windowAction : m_Actions)
    {
        QAction* action = windowAction->GetQAction();
        if (!action || action->shortcut().isEmpty() || !m_Suppressed.Get()->IsSuppressed(action->shortcut()))
            continue;
        // Copied before the shortcut is cleared, because the record needs the sequence.
        const QKeySequence sequence = action->shortcut();
        action->setShortcut(QKeySequence());
        if (CommandIdOf(action) > 0)
            m_Suppressed.Get()->RecordSuppressed(sequence, CommandIdOf(action));
        ++taken;
    }
    return taken;
}

void WindowActionManager::RestoreSuppressedShortcuts()
{
    for (WindowAction* windowAction : m_Actions)
    {
        QAction* action = windowAction->GetQAction();
        QKeySequence sequence;
        if (action && CommandIdOf(action) > 0 && m_Suppressed.Get()->FindRecord(CommandIdOf(action), sequence))
            action->setShortcut(sequence);
    }
    // Comes after the loop, which still reads the records.
    m_Suppressed.Get()->Clear();
}

void WindowActionManager::SuppressAllShortcuts()
{
    // A second pass would save the already emptied shortcuts over the real ones.
    if (m_Suppressed.Get()->IsSuppressingAll())
        return;
    for (WindowAction* windowAction : m_Actions)
    {
        if (QAction* action = windowAction->GetQAction())
        {
            m_Suppressed.Get()->SaveShortcut(windowAction->GetNumber(),
                                             {action->shortcut(), action->shortcutContext()});
            action->setShortcut(QKeySequence());
        }
    }
    m_Suppressed.Get()->SetSuppressingAll(true);
}

void WindowActionManager::RestoreAllShortcuts()
{
    if (!m_Suppressed.Get()->IsSuppressingAll())
        return;
    for (const auto& saved : m_Suppressed.Get()->GetSavedShortcuts())
    {
        // The saved key is the action number, not the command id.
        WindowAction* windowAction = GetAction(saved.first);
        if (QAction* action = windowAction ? windowAction->GetQAction() : nullptr)
        {
            action->setShortcut(saved.second.m_Sequence);
            // The context is restored too, because AssignShortcut() may have saved a new one
            // during the suppression without setting it on the action.
            action->setShortcutContext(static_cast<Qt::ShortcutContext>(saved.second.m_Context));
        }
    }
    // The saved set is emptied only after the loop over it, and the flag falls last, so the next
    // SuppressAllShortcuts() starts from nothing.
    m_Suppressed.Get()->ClearSavedShortcuts();
    m_Suppressed.Get()->SetSuppressingAll(false);
}

bool WindowActionManager::IsShortcutSuppressed(const HotKeyCode& key) const
{
    return m_Suppressed.Get()->IsSuppressed(key.ToQKeySequence());
}
