/*
 * Checks the heights PopupMenuStyler gives menu entries and what becomes of a styled menu when the
 * styler goes. StylePopupMenu is called on the pop-up, and the outcome is read from the QMenu
 * behind its handle: through its action rectangles in the first test, through its style in the
 * second.
 */
#include "MenuFixture.h"

#include "Gui/Controls/PopupMenuStyler.h"

#include <QStyle>
#include <map>
#include <memory>

using MenuTests::MenuTest;

namespace {

// The height each item of the menu is laid out with, by text.
std::map<std::string, int> ItemHeights(QMenu* menu)
{
    // Keyed by text, so two entries with the same text would leave one height, that of the later.
    std::map<std::string, int> heights;
    menu->adjustSize();
    for (QAction* action : menu->actions())
        heights[action->text().toStdString()] = menu->actionGeometry(action).height();
    return heights;
}

} // namespace

TEST_F(MenuTest, AccentedCapitalsGetTallerItems)
{
    PopupMenuStyler styler;
    GuiPopupMenu popup(&m_Owner, L"Styled", nullptr);
    ASSERT_TRUE(styler.StylePopupMenu(&popup));
    // The entries come after the styling, so the style has to work on items it has not seen. A
    // literal is cut after its bytes where the next letter is a hex digit: "\x89d" would read as
    // one escape.
    for (const char* text : {"Edit",
                             "\xC3\x89"
                             "dit",
                             "\xC3\x87"
                             "a",
                             "\xC5\xB8"
                             "es",
                             "caf\xC3\xA9",
                             "\xC3\x98"
                             "re"})
        popup.AddItem(FromQString(QString::fromUtf8(text)), 1);
    const std::map<std::string, int> heights = ItemHeights(popup.GetMenuHandle().Get());
    const int plain = heights.at("Edit");
    ASSERT_GT(plain, 0);
    struct Case
    {
        const char* text;
        // Measured against "Edit" in the same menu, so no font is assumed. The product is cut to a
        // whole number: 21 gives 29, not 29.4.
        int expected;
    } cases[] = {
        {"\xC3\x89"
         "dit",
         static_cast<int>(plain * 1.4)}, // É
        {"\xC5\xB8"
         "es",
         static_cast<int>(plain * 1.4)}, // Ÿ
        {"\xC3\x87"
         "a",
         plain},                // Ç: its mark is below
        {"caf\xC3\xA9", plain}, // lower case only
        {"\xC3\x98"
         "re",
         plain}, // Ø
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(heights.at(c.text), c.expected);
    }
}

TEST_F(MenuTest, TheStylerLeavesNoMenuWithItsStyleGone)
{
    auto styler = std::make_unique<PopupMenuStyler>();
    GuiPopupMenu popup(&m_Owner, L"Styled", nullptr);
    popup.AddItem(FromQString(QString::fromUtf8("\xC3\x89"
                                                "dit")),
                  1);
    ASSERT_TRUE(styler->StylePopupMenu(&popup));
    QMenu* menu = popup.GetMenuHandle().Get();
    EXPECT_NE(menu->style(), QApplication::style());
    // The menu outlives its styler here, and the layout below would use a dangling style if the
    // menu still held it.
    styler.reset();
    EXPECT_EQ(menu->style(), QApplication::style());
    menu->adjustSize();
    EXPECT_GT(menu->sizeHint().height(), 0);

    // A menu deleted by Qt is not styled.
    PopupMenuStyler second;
    GuiPopupMenu over(&m_Owner, GuiMenuHandle(new QMenu()), nullptr);
    delete over.GetMenuHandle().Get();
    EXPECT_FALSE(second.StylePopupMenu(&over));
    EXPECT_FALSE(second.StylePopupMenu(nullptr));

    // The controls give the window layer its styler factory.
    std::unique_ptr<IPopupMenuStyler> made(CreatePopupMenuStyler());
    EXPECT_NE(dynamic_cast<PopupMenuStyler*>(made.get()), nullptr);
}
