// WindowAction: one command of a window as a QAction (a WindowQAction) added to the
// window's widget, so its shortcut works while the window is active, and shared by
// every pop-up menu that shows the command. Its object name is the command id in
// decimal. Made and owned by the WindowActionManager; destroying it deletes the
// QAction, which leaves the window and every menu. GUI thread only.
#pragma once

#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class GuiPopupMenu;
class PopupMenuCallbackQObject;
class QAction;
class WindowActionImpl;
class WindowActionManager;

class WindowAction : public NonCopyable
{
public:
    // commandId: -1 when the manager has no provider.
    WindowAction(int number, int commandId, const Kel::String& name, const Kel::String& extraText);
    ~WindowAction();

    int GetNumber() const { return m_Number; }
    int GetCommandId() const { return m_CommandId; }
    const Kel::String& GetName() const { return m_Name; }
    const Kel::String& GetExtraText() const { return m_ExtraText; }
    const Kel::String& GetMenuText() const { return m_MenuText; }

    void SetEnabled(bool enabled);
    // False without action.
    bool IsEnabled() const;
    // Makes the action checkable first.
    void SetChecked(bool checked);
    bool IsChecked() const;
    void ClearShortcut();
    // The menu text, also the action's text.
    void SetText(const Kel::String& text);
    void AddMenu(GuiPopupMenu* popup, PopupMenuCallbackQObject* bridge);
    // The first record of that pop-up.
    void RemoveMenu(GuiPopupMenu* popup);
    bool IsShownInMenu() const { return !m_Menus.empty(); }
    QAction* GetQAction() const;
    // Number, name, extra text, menu text and shortcut (portable text), separated by
    // tabs, then "\tDisabled" when there is no action or it is disabled.
    Kel::String Describe() const;

    // Connects the action's triggered signal to the manager's callback.
    void Connect(WindowActionManager* manager);

private:
    struct MenuRecord
    {
        GuiPopupMenu* m_Popup;
        PopupMenuCallbackQObject* m_Bridge;
    };

    int m_Number;
    int m_CommandId;
    Kel::String m_Name;
    Kel::String m_ExtraText;
    Kel::String m_MenuText;
    TOwnedPtr<WindowActionImpl> m_Imp;
    std::vector<MenuRecord> m_Menus;
};
