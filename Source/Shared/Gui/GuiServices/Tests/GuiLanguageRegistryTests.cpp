/*
 * Checks how GuiLanguageRegistry settles on a language. Fixed tables translate between ids,
 * letters and codes, while a scan of the resources folder, run directly or through Initialise,
 * finds out which languages are provided. The effective language is the outcome of matching the
 * platform's preferred list against the scanned ones, with English as the fallback. That list
 * lives outside the registry and changes between calls, and an override kept in the user settings
 * can carry a choice from one registry to another.
 */
#include "AppServicesTestSupport.h"

#include "Gui/GuiServices/GuiLanguageRegistry.h"
#include "Gui/GuiServices/Settings.h"
#include "Platform/PlatformLanguages.h"
#include "Platform/PreferenceService.h"
#include "TestSupport/TempEnv.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>

using namespace AppServicesTest;

namespace {

// A resources folder with de.lproj and en.lproj folders and a file named fr.lproj.
DiskFolder MakeResources()
{
    std::string root = TempDir() + "/Resources";
    MakeDirs(root + "/de.lproj");
    MakeDirs(root + "/en.lproj");
    // A plain file with a language folder's name checks that the scan accepts folders only.
    TestSupport::WriteFile(root + "/fr.lproj", "not a folder");
    return DiskFolder(S2W(root));
}

void PreferLanguages(std::vector<std::string> languages)
{
    ASSERT_TRUE(Platform::SetPreferredLanguages("", languages));
}

} // namespace

TEST(GuiLanguageRegistry, TableLookups)
{
    // Ids outside the table, whether too large or negative, give the English letter.
    EXPECT_EQ(GuiLanguageRegistry::LetterFromId(7), 'E');
    EXPECT_EQ(GuiLanguageRegistry::LetterFromId(-1), 'E');
    EXPECT_EQ(GuiLanguageRegistry::LetterFromId(2), 'G');
    EXPECT_EQ(GuiLanguageRegistry::LetterFromId(6), 'Z');
    EXPECT_EQ(W(GuiLanguageRegistry::CodeFromLetter('Q')), L"en");
    EXPECT_EQ(W(GuiLanguageRegistry::CodeFromLetter('J')), L"ja");
    // Codes are compared with case, so "EN" is unknown. An unknown code gives 0xFFFF here, whereas
    // the letter look-ups fall back to English.
    EXPECT_EQ(GuiLanguageRegistry::IdFromCode(L"EN"), 0xFFFF);
    EXPECT_EQ(GuiLanguageRegistry::IdFromCode(L"it"), 5);
}

TEST(GuiLanguageRegistry, NeverInitialisedMeansEnglish)
{
    GuiLanguageRegistry registry;
    EXPECT_EQ(registry.GetLanguage(), 0);
    EXPECT_EQ(W(registry.GetLanguageCode(0, false)), L"en");
    EXPECT_EQ(W(registry.GetLanguageCode(3, false)), L"ja");
    // With the flag set the language must also be provided. Nothing has been scanned, so ja gives
    // way to English.
    EXPECT_EQ(W(registry.GetLanguageCode(3, true)), L"en");
    EXPECT_EQ(W(registry.GetLanguageCode(42, false)), L"en");
    EXPECT_FALSE(registry.IsAvailable(L""));
}

TEST(GuiLanguageRegistry, ScanFindsLanguageFoldersOnlyOnce)
{
    DiskFolder resources = MakeResources();
    GuiLanguageRegistry registry;
    registry.ScanResources(resources);
    EXPECT_TRUE(registry.IsAvailable(L"de"));
    EXPECT_TRUE(registry.IsAvailable(L"en"));
    EXPECT_FALSE(registry.IsAvailable(L"fr"));
    // Only de and en were found, at indexes 0 and 1, so index 2 is past the end and gives an empty
    // code.
    EXPECT_TRUE(registry.GetAvailableLanguage(2).IsEmpty());
    EXPECT_TRUE(registry.GetLocalizedFolder().IsSame(DiskFolder(resources, L"en.lproj")));

    // The Italian folder appears after the first scan. A registry scans once, so it takes a new
    // registry to notice the folder.
    MakeDirs(W2S(resources.GetPath()) + "/it.lproj");
    registry.ScanResources(resources);
    EXPECT_FALSE(registry.IsAvailable(L"it"));
}

TEST(GuiLanguageRegistry, EffectiveLanguageFollowsThePreferredList)
{
    DiskFolder resources = MakeResources();
    MakeDirs(W2S(resources.GetPath()) + "/zh.lproj");
    GuiLanguageRegistry registry;
    registry.ScanResources(resources);

    // No folder is named de_CH, so the region is dropped and de matches. A script after a hyphen
    // is dropped in the same way below.
    PreferLanguages({"de_CH", "en"});
    EXPECT_EQ(W(registry.GetEffectiveLanguage()), L"de");
    PreferLanguages({"zh-Hans"});
    EXPECT_EQ(W(registry.GetEffectiveLanguage()), L"zh");
    // French exists only as a plain file, so nothing in the list matches and English is used.
    PreferLanguages({"fr_CA"});
    EXPECT_EQ(W(registry.GetEffectiveLanguage()), L"en");
}

TEST(GuiLanguageRegistry, SetLanguageAndTheOverride)
{
    auto settings = std::make_unique<Settings>(L"Vorn", L"P", L"Preferences", L"org.example.LanguageTest");
    settings->SetUserNode(TreeNode(L"LanguageOverride", L"ja"));
    DiskFolder resources = MakeResources();

    GuiLanguageRegistry registry;
    registry.Initialise(settings.get(), resources, true);
    // "ja" is not provided: the override is ignored.
    EXPECT_EQ(W(registry.GetCurrentLanguage()), L"ja");
    // The current language keeps what was asked for, while the effective one is what the resources
    // can show.
    EXPECT_FALSE(registry.HasValidOverride());
    EXPECT_EQ(W(registry.GetEffectiveLanguage()), L"en");
    EXPECT_EQ(registry.GetLanguage(), 0);

    EXPECT_FALSE(registry.SetLanguage(L"fr")); // not available
    EXPECT_TRUE(registry.SetLanguage(L"de"));
    EXPECT_FALSE(registry.SetLanguage(L"de")); // already current
    // Setting a language replaces the whole preferred list with that one entry.
    EXPECT_EQ(Platform::GetPreferredLanguages(""), std::vector<std::string>{"de"});
    EXPECT_EQ(W(registry.GetEffectiveLanguage()), L"de");

    EXPECT_TRUE(registry.SaveOverride(settings.get()));
    EXPECT_EQ(W(settings->GetUserNode(L"LanguageOverride")->GetValue()), L"de");

    GuiLanguageRegistry second;
    // The second registry reads the override from the same settings object, so no save to disk is
    // needed in between.
    second.Initialise(settings.get(), resources, true);
    EXPECT_TRUE(second.HasValidOverride());
    EXPECT_EQ(second.GetLanguage(), 2);

    ::setenv("LANG", "C", 1);
    // LANG was set to C just before, so that the environment names no language once the list is
    // gone.
    EXPECT_TRUE(registry.SetLanguage(L"")); // removes the preferred list
    EXPECT_TRUE(Platform::GetPreferredLanguages("").empty());
    EXPECT_FALSE(registry.SetLanguage(L"")); // nothing set any more
    // A letter is taken up only while no language is set, as now; G stands for de.
    EXPECT_TRUE(registry.ChooseLanguageByLetter('G'));
    EXPECT_EQ(W(registry.GetCurrentLanguage()), L"de");
    EXPECT_TRUE(registry.ChooseLanguageByLetter('E')); // a language is set: nothing changes
    EXPECT_EQ(W(registry.GetCurrentLanguage()), L"de");
    EXPECT_FALSE(registry.SaveOverride(nullptr));
}

TEST(GuiLanguageRegistry, LocalizedResourceFiles)
{
    DiskFolder resources = MakeResources();
    std::string root = W2S(resources.GetPath());
    TestSupport::WriteFile(root + "/de.lproj/Help.html", "<p>Hilfe</p>");
    TestSupport::WriteFile(root + "/en.lproj/Help.html", "<p>Help</p>");
    TestSupport::WriteFile(root + "/README", "read me");
    GuiLanguageRegistry registry;
    registry.ScanResources(resources);

    // With true the file must come from the named language's folder.
    EXPECT_TRUE(registry.GetLocalizedResourceFile(L"Help.html", true, L"de")
                    .IsSame(DiskFile(DiskFolder(resources, L"de.lproj"), L"Help", L"html")));
    EXPECT_TRUE(registry.GetLocalizedResourceFile(L"Help.html", false, L"")
                    .IsSame(DiskFile(DiskFolder(resources, L"en.lproj"), L"Help.html")));
    // README lies only in the resources folder itself. With false that copy will do; with true, as
    // on the next line, the result is an unset file.
    EXPECT_TRUE(registry.GetLocalizedResourceFile(L"README", false, L"").IsSame(DiskFile(resources, L"README")));
    EXPECT_FALSE(registry.GetLocalizedResourceFile(L"README", true, L"de").IsSet());
    EXPECT_FALSE(registry.GetLocalizedResourceFile(L"Missing.txt", false, L"").IsSet());
}
