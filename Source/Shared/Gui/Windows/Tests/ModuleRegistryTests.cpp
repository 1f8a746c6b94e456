// The registries of the modules, with the test main's QApplication (each case in a
// process of its own, so each starts with empty registries).
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/LocalisableStringProvider.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Utils/ResId.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Goes through the string constructor that takes a ResId, so the answer depends on the tables
// registered at the moment of the call; an id without a record comes back empty.
std::string Text(int id)
{
    return ToQString(Kel::String(ResId(id))).toStdString();
}

// The first text carries %app to show the application name being put in, and id 2 is the one the
// next table repeats.
const LocalisableStringRecord kFirst[] = {
    {"First %app", "IDS_A", 1},
    {"Second", "IDS_B", 2},
};
// Id 2 clashes with the table above and id 3 is new, so registering both tables must leave three
// records, with "Second" still standing for 2.
const LocalisableStringRecord kOverlapping[] = {
    {"Replaced?", "IDS_B2", 2},
    {"Third", "IDS_C", 3},
};

// Returns null when asked for an id other than its own, which lets the lookup go on to the next
// provider. Otherwise the caller gets a new bar and must delete it.
LocalisableMenuBar* MenuOf(const char* name, int id, const ResId& asked)
{
    if (asked.GetId() != id)
        return nullptr;
    // Only the bar is handed back. The popup, its items and the submenu are reached through it
    // alone, so they depend on the bar to free them.
    auto* bar = new LocalisableMenuBar(name, id);
    auto* popup = new LocalisablePopupMenu("&File", "&File");
    popup->AddItem(new LocalisableMenuItem("E&xit %app", "ID_FILE_EXIT", 40001, 0));
    // An item made without arguments is a separator: no text, no command name, command id 0 and
    // flags 0.
    popup->AddItem(new LocalisableMenuItem());
    auto* withSubmenu = new LocalisableMenuItem("More", "ID_MORE", 40002, 3);
    withSubmenu->SetSubmenu(new LocalisablePopupMenu("Sub", "SUB"));
    popup->AddItem(withSubmenu);
    bar->AddPopup(popup);
    return bar;
}
LocalisableMenuBar* FirstProvider(const ResId& id)
{
    return MenuOf("FIRST", 101, id);
}
// Claims 101 as well as 102. The clash on 101 shows which provider is asked first, while 102 shows
// that a null answer from the first leads on to the second.
LocalisableMenuBar* SecondProvider(const ResId& id)
{
    if (id.GetId() == 102)
        return MenuOf("SECOND", 102, id);
    return MenuOf("SECOND", 101, id);
}

} // namespace

TEST(ModuleRegistry, StringTablesKeepTheFirstRecordOfAnIdAndInstallOneProvider)
{
    // Set before any text is read, because %app in record 1 turns into this name: "First %app"
    // reads "First Quorvis Panel".
    SetApplicationName(L"Quorvis Panel");
    EXPECT_EQ(Text(1), "") << "no table yet";
    EXPECT_EQ(GetLocalisableStringProviderPtr(), nullptr);

    RegisterLocalisableStrings(kFirst, 2);
    LocalisableStringProvider* provider = GetLocalisableStringProviderPtr();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(GetResIdStringProvider(), provider);
    RegisterLocalisableStrings(kOverlapping, 2);
    // A null table with a positive count and a real table with a negative count both add nothing.
    RegisterLocalisableStrings(nullptr, 5);
    RegisterLocalisableStrings(kFirst, -1);
    EXPECT_EQ(GetLocalisableStringProviderPtr(), provider) << "never replaced";
    // Two records and two more, less the repeated id 2, make three.
    EXPECT_EQ(GetLocalisableStringTable().size(), 3u);

    const struct
    {
        int id;
        const char* text;
    } cases[] = {
        {1, "First Quorvis Panel"}, {2, "Second"}, {3, "Third"}, {4, ""}, {-1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Text(c.id), c.text);
    }
    // The text of id 1 has no %1, so the extra argument changes nothing.
    EXPECT_EQ(ToQString(Kel::String(ResId(1), Kel::String(L"x"))).toStdString(), "First Quorvis Panel");
}

TEST(ModuleRegistry, MenuProvidersAreAskedInTheOrderOfRegistering)
{
    EXPECT_EQ(GetMenuResource(ResId(101)), nullptr) << "no provider";
    RegisterMenuResourceProvider(FirstProvider);
    // Null is dropped, so three calls leave two providers.
    RegisterMenuResourceProvider(nullptr);
    RegisterMenuResourceProvider(SecondProvider);
    EXPECT_EQ(GetMenuResourceProviders().size(), 2u);

    const struct
    {
        int id;
        const char* name;
    } cases[] = {{101, "FIRST"}, {102, "SECOND"}, {103, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The lookup hands over a new bar, hence the unique_ptr in the loop.
        std::unique_ptr<LocalisableMenuBar> bar(GetMenuResource(ResId(c.id)));
        // Both providers answer null for 103, and so does the lookup.
        if (!c.name)
        {
            EXPECT_EQ(bar, nullptr);
            continue;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_STREQ(bar->GetName().c_str(), c.name);
    }
}

TEST(ModuleRegistry, MenuRecordsOwnTheirPartsAndLocaliseTheirTexts)
{
    SetApplicationName(L"Panel");
    std::unique_ptr<LocalisableMenuBar> bar(FirstProvider(ResId(101)));
    ASSERT_EQ(bar->GetPopupCount(), 1u);
    EXPECT_EQ(bar->GetResourceId(), 101);
    // An index one past the end gives null; the same holds for the items of a popup below.
    EXPECT_EQ(bar->GetPopup(1), nullptr);
    const LocalisablePopupMenu* popup = bar->GetPopup(0);
    EXPECT_STREQ(popup->GetTitle().c_str(), "&File");
    ASSERT_EQ(popup->GetItemCount(), 3u);
    EXPECT_EQ(popup->GetItem(3), nullptr);

    const LocalisableMenuItem* exit = popup->GetItem(0);
    // %app is replaced while the & that marks the shortcut letter stays in the text.
    EXPECT_STREQ(exit->GetText().c_str(), "E&xit Panel");
    EXPECT_STREQ(exit->GetCommandName().c_str(), "ID_FILE_EXIT");
    EXPECT_EQ(exit->GetCommandId(), 40001);
    EXPECT_FALSE(exit->IsSeparator());
    EXPECT_EQ(exit->GetSubmenu(), nullptr);

    const LocalisableMenuItem* separator = popup->GetItem(1);
    EXPECT_TRUE(separator->IsSeparator());
    EXPECT_TRUE(separator->GetText().IsEmpty());
    EXPECT_TRUE(separator->GetCommandName().IsEmpty());
    EXPECT_EQ(separator->GetCommandId(), 0);
    EXPECT_EQ(separator->GetFlags(), 0);

    const LocalisableMenuItem* more = popup->GetItem(2);
    EXPECT_EQ(more->GetFlags(), 3);
    ASSERT_NE(more->GetSubmenu(), nullptr);
    EXPECT_STREQ(more->GetSubmenu()->GetName().c_str(), "SUB");
}

TEST(ModuleRegistry, ModuleNamesKeepOrderAndDuplicatesAndSkipNull)
{
    RegisterModuleName("Auth");
    RegisterModuleName(nullptr);
    RegisterModuleName("GuiWindowing");
    RegisterModuleName("Auth");
    // Four calls, one of them null, leave three names; "Auth" stands at both 0 and 2.
    const std::vector<const char*>& names = GetRegisteredModuleNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0], "Auth");
    EXPECT_STREQ(names[1], "GuiWindowing");
    EXPECT_STREQ(names[2], "Auth");
}

TEST(ModuleRegistry, TheGuiWindowingModuleRegistersAloneAndAgain)
{
    RegisterGuiWindowingModule();
    SetApplicationName(L"Panel");
    const struct
    {
        int id;
        const char* text;
    } rows[] = {
        {GuiWindowingString::IDS_OK, "OK"},
        {GuiWindowingString::IDS_ABOUTTEXT, "About %1"},
        {GuiWindowingString::ARE_YOU_SURE_STR, "Are you sure you want to cancel?"},
        {GuiWindowingString::ARE_YOU_SURE_TITLE, "Cancelling"},
        {GuiWindowingString::ID_YESSTRING, "Yes"},
        {GuiWindowingString::ID_NOSTRING, "No"},
        {GuiWindowingString::ID_CANCELSTRING, "Cancel"},
        {GuiWindowingString::IDS_NONE_HOT_KEY_CONTROL, "None"},
        {25003, ""},
    };
    // The last row, 25003, has no record, so it reads as empty.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Text(row.id), row.text);
    }
    // With an argument %1 is filled in; the row above shows that without one it stays in the text
    // as it is.
    EXPECT_EQ(ToQString(Kel::String(ResId(GuiWindowingString::IDS_ABOUTTEXT), Kel::String(L"Panel"))).toStdString(),
              "About Panel");
    EXPECT_EQ(GetMenuResource(ResId(101)), nullptr) << "the module has no menus";

    // Registering again drops the repeated string ids, so the table stays at eight, but the menu
    // provider and the module name are added a second time, giving two of each.
    RegisterGuiWindowingModule();
    EXPECT_EQ(GetLocalisableStringTable().size(), 8u);
    EXPECT_EQ(GetMenuResourceProviders().size(), 2u);
    ASSERT_EQ(GetRegisteredModuleNames().size(), 2u);
    EXPECT_STREQ(GetRegisteredModuleNames()[1], "GuiWindowing");
}
