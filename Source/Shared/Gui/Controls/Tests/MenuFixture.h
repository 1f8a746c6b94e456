// The menu tests' fixture: the controls registered, a menu provider registered as a
// module would (resource 7100: "File" with Open 101, a separator, Recent > Clear 111,
// Quit 102; "Edit" with Copy 201), and an owner that writes every command it hears as
// a line of text, noting when one arrives inside Qt's triggered signal.
#pragma once

#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/GuiMenu.h"
#include "Gui/Controls/GuiMenuBar.h"
#include "Gui/Controls/GuiMenuBarImp.h"
#include "Gui/Controls/GuiPopupMenu.h"
#include "Gui/Controls/IMenuBarSource.h"
#include "Gui/Controls/MenuOwner.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Utils/ResId.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace MenuTests {

using Log = std::vector<std::string>;

enum
{
    kMenuResource = 7100,
    kOpenId = 101,
    kQuitId = 102,
    kClearRecentId = 111,
    kCopyId = 201,
};

inline std::string Narrow(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

inline LocalisableMenuBar* ProvideTestMenus(const ResId& id)
{
    if (id.GetId() != kMenuResource)
        return nullptr;
    auto* bar = new LocalisableMenuBar("TestMenus", kMenuResource);
    auto* file = new LocalisablePopupMenu("File", "FileMenu");
    file->AddItem(new LocalisableMenuItem("Open", "Open", kOpenId, 0));
    file->AddItem(new LocalisableMenuItem());
    auto* recent = new LocalisableMenuItem("Recent", "Recent", 0, 0);
    auto* recentMenu = new LocalisablePopupMenu("Recent", "RecentMenu");
    recentMenu->AddItem(new LocalisableMenuItem("Clear", "Clear", kClearRecentId, 0));
    recent->SetSubmenu(recentMenu);
    file->AddItem(recent);
    file->AddItem(new LocalisableMenuItem("Quit", "Quit", kQuitId, 0));
    bar->AddPopup(file);
    auto* edit = new LocalisablePopupMenu("Edit", "EditMenu");
    edit->AddItem(new LocalisableMenuItem("Copy", "Copy", kCopyId, 0));
    bar->AddPopup(edit);
    return bar;
}

// Set while Qt is inside a menu's triggered signal.
inline bool& InsideTriggered()
{
    static bool inside = false;
    return inside;
}

class RecordingOwner : public MenuOwner
{
public:
    Log m_Log;
    GuiMenu* m_LastMenu = nullptr;

    bool OnMenuCommand(GuiMenu* menu, int id) override
    {
        m_LastMenu = menu;
        m_Log.push_back(std::string(InsideTriggered() ? "inside " : "") + "command " + std::to_string(id));
        return true;
    }
};

class MenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        static bool registered = false;
        if (!registered)
            RegisterMenuResourceProvider(ProvideTestMenus);
        registered = true;
    }

    // Triggers the action as Qt does for a chosen entry, marking the signal's extent.
    static void Choose(QAction* action)
    {
        InsideTriggered() = true;
        action->trigger();
        InsideTriggered() = false;
    }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The entry of the menu with the text.
    static QAction* Entry(GuiPopupMenu* popup, const char* text)
    {
        for (QAction* action : popup->GetMenuHandle().Get()->actions())
            if (action->text() == QString::fromUtf8(text))
                return action;
        return nullptr;
    }
    // The texts of the menu's entries, separators as "-".
    static std::vector<std::string> Texts(GuiPopupMenu* popup)
    {
        std::vector<std::string> texts;
        for (QAction* action : popup->GetMenuHandle().Get()->actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    }

    RecordingOwner m_Owner;
};

} // namespace MenuTests
