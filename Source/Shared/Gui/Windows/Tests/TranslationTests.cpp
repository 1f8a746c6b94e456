// Catalogues of a test module, built by lrelease and compiled into the test's resources.
#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Gui/Windows/Translations.h"
#include "TestStrings.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Registers the strings without loading a catalogue, so each test chooses its own language.
class Translations : public testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationName(L"Panel");
        RegisterLocalisableStrings(kTestModuleStrings, kTestModuleStringCount);
    }
};

} // namespace

TEST_F(Translations, TextsAreTranslatedWithTheirKeyThenGetTheApplicationName)
{
    EXPECT_EQ(StringText(IDS_WELCOME), "Welcome to Panel") << "no catalogue: the source text";
    ASSERT_TRUE(LoadTranslation("TestModule", "de"));
    // The literals are split because a hex escape takes in every hex digit that follows it, and
    // the "f" of "ffnen" and the "e" of "en" are hex digits.
    const struct
    {
        int id;
        const char* text;
    } cases[] = {
        {IDS_WELCOME, "Willkommen bei Panel"},
        {IDS_OPEN, "\xC3\x96"
                   "ffnen"},
        {IDS_CLOSE, "Schlie\xC3\x9F"
                    "en"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(StringText(c.id), c.text);
    }
    // The bare lookup leaves %app in place; StringText and the menu item's GetText fill it in.
    EXPECT_STREQ(TranslateToAnsiString("ID_FILE_EXIT", "E&xit %app").c_str(), "%app b&eenden") << "no %app here";
    // A translation is found by key and source text together. With a known key but an unknown
    // text, the text itself comes back.
    EXPECT_STREQ(TranslateToAnsiString("IDS_OPEN", "Unknown").c_str(), "Unknown");
    EXPECT_STREQ(LocalisableMenuItem("E&xit %app", "ID_FILE_EXIT", 40001, 0).GetText().c_str(), "Panel b&eenden");
}

// The French catalogue supplies no text for IDS_CLOSE, so its lookup falls through to whatever
// else is installed, or to the source text.
TEST_F(Translations, LoadingANameAgainReplacesItsOneTranslator)
{
    ASSERT_TRUE(LoadTranslation("TestModule", "de"));
    ASSERT_TRUE(LoadTranslation("TestModule", "de"));
    ASSERT_TRUE(LoadTranslation("TestModule", "fr"));
    EXPECT_EQ(StringText(IDS_OPEN), "Ouvrir");
    // Had either German load stayed installed, this would still be German.
    EXPECT_EQ(StringText(IDS_CLOSE), "Close");
}

TEST_F(Translations, TheSourceLanguageAndMissingCataloguesLoadNothing)
{
    // "en" in either case is turned down before any path is built; the other rows fail because no
    // catalogue is found at their path.
    const struct
    {
        const char* name;
        const char* language;
    } cases[] = {
        {"TestModule", "en"}, {"TestModule", "EN"}, {"TestModule", "es"}, {"Missing", "de"}, {"TestModule", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "/" + c.language);
        EXPECT_FALSE(LoadTranslation(c.name, c.language));
    }
    EXPECT_EQ(StringText(IDS_OPEN), "Open");
    EXPECT_NE(GetTextCodec("UTF-8"), nullptr);
    EXPECT_EQ(GetTextCodec("no such codec"), nullptr);
}
