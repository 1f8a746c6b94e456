// Pop-up menus inside a windowed application, which makes its styler from the factory
// the controls register (the GUI test main's variant without a QApplication).
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/GuiPopupMenu.h"
#include "Gui/Controls/PopupMenuStyler.h"
#include "Gui/Windows/GuiWindowedApplication.h"

#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QStyle>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MenuApplication : public GuiWindowedApplication
{
public:
    MenuApplication() :
        GuiWindowedApplication(GuiApplicationInfo(L"Vorn", L"QV Menus Test", L"QV Menus", L"", L"Preferences",
                                                  L"org.example.MenusTest", L""),
                               0, nullptr)
    {
    }
    bool OnInit() override { return true; }
    void OnExit(int) override {}
};

} // namespace

TEST(MenusInApplication, NewPopupMenusWearTheApplicationsMenuStyle)
{
    RegisterGuiControls();
    auto application = std::make_unique<MenuApplication>();
    ASSERT_NE(dynamic_cast<PopupMenuStyler*>(application->GetPopupMenuStyler()), nullptr);
    auto popup = std::make_unique<GuiPopupMenu>(nullptr, L"Styled", nullptr);
    popup->AddItem(L"Item", 1);
    QMenu* menu = popup->GetMenuHandle().Get();
    QStyle* menuStyle = menu->style();
    EXPECT_NE(menuStyle, QApplication::style());
    QProxyStyle* proxy = qobject_cast<QProxyStyle*>(menuStyle);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->objectName(), QStringLiteral("fusion"));
    // Menus go before their application, which takes its styler with it.
    popup.reset();
    application.reset();
}
