// WindowActionManager: a window's commands as window actions (WindowAction), made
// from a numbered list, given their shortcuts from a hot-key table, reported to the
// window when triggered, and able to withhold chosen key sequences, or every shortcut,
// and give them back.
//
// Qt knows shortcut contexts 0 to 3 only: a key whose HotKeyCode::GetShortcutContext is
// HotKeyCode::kDigitShortcutContext gets Qt::WindowShortcut. Suppress-all therefore
// takes every shortcut away (saving it and its context) rather than changing contexts;
// restoring gives back exactly what was saved. GUI thread only.
#pragma once

#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class GuiWindow;
class HotKeyCode;
class HotKeyTable;
class SuppressedKeyboardShortcutsManager;
class WindowAction;
class WindowActionManagerCallback;
class WindowActionProvider;

class WindowActionManager : public NonCopyable
{
public:
    // None owned; window, callback and secondary may be null. secondary: asked for
    // menu items of the about role.
    WindowActionManager(GuiWindow* window, WindowActionManagerCallback* callback, WindowActionManager* secondary);
    ~WindowActionManager();

    // Makes actions 0 to count - 1 once (later calls only replace the provider).
    // Without provider: named "command <n>", command id -1.
    void CreateActions(int count, WindowActionProvider* provider);
    int GetActionCount() const { return static_cast<int>(m_Actions.size()); }
    // Null outside the actions.
    WindowAction* GetAction(int number) const;
    // Null without provider or when the command has no action.
    WindowAction* FindActionForCommand(int commandId) const;
    void SetActionEnabled(int number, bool enabled);
    bool IsActionEnabled(int number) const;
    void ClearActionShortcut(int number);

    // Each action gets the first hot key of its number, unless there is none, it is a
    // text-editing key or it is suppressed.
    void AssignShortcuts(const HotKeyTable& table);
    // Withholds the valid keys from every action; how many shortcuts were taken away.
    // Null entries are skipped.
    int SuppressShortcuts(const std::vector<HotKeyCode*>& keys);
    // Gives actions with a command id above 0 back what they lost, then forgets the
    // withheld keys.
    void RestoreSuppressedShortcuts();
    // Takes every shortcut away until RestoreAllShortcuts; twice is once.
    void SuppressAllShortcuts();
    void RestoreAllShortcuts();
    bool IsShortcutSuppressed(const HotKeyCode& key) const;

    WindowActionManagerCallback* GetCallback() const { return m_Callback; }
    WindowActionManager* GetSecondaryManager() const { return m_Secondary; }
    GuiWindow* GetWindow() const { return m_Window; }

private:
    void AssignShortcut(WindowAction* action, const HotKeyTable& table);

    GuiWindow* m_Window;
    WindowActionManagerCallback* m_Callback;
    WindowActionManager* m_Secondary;
    std::vector<WindowAction*> m_Actions;
    WindowActionProvider* m_Provider = nullptr;
    TOwnedPtr<SuppressedKeyboardShortcutsManager> m_Suppressed;
};
