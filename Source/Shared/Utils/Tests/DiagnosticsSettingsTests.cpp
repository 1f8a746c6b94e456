// Each test case runs in a process of its own, so the process-wide settings start fresh.
#include "Platform/PreferenceService.h"
#include "Utils/DiagnosticsSettings.h"
#include "Utils/Preferences.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>
#include <string>

namespace {

Kel::String S(const wchar_t* text)
{
    return Kel::String(text);
}

// Saves the tree as the stored settings for one key, in the user's or the machine's scope, where
// the code under test will look for it. The scope and key must match what that code reads. A
// failed ASSERT in here leaves only this helper, not the calling test.
void Store(const wchar_t* key, bool userScope, const TreeNode& tree)
{
    Preferences store(S(L"Marovant Software"), S(L"MarovantDiagnostics"), S(key), userScope, S(L""));
    *store.GetRootNode() = tree;
    ASSERT_TRUE(store.Save());
}

// Builds an option node as it is stored: the name as label, a Value child and, if data is given,
// an ExData child. Null data leaves the child out altogether, which readers treat as cleared data.
TreeNode Option(const wchar_t* name, bool value, const wchar_t* data)
{
    TreeNode option{S(name)};
    option.AddChild(new TreeNode(S(L"Value"), value));
    if (data)
        option.AddChild(new TreeNode(S(L"ExData"), S(data)));
    return option;
}

} // namespace

TEST(DiagnosticsSettings, DefaultsWhenNothingIsStored)
{
    // Loading with nothing stored must leave the built-in defaults in place.
    LoadDiagnosticsSettings();
    for (int category = 0; category < LOG_CATEGORY_COUNT; ++category)
        EXPECT_FALSE(IsCategoryEnabled(category));
    const DebugSettings& settings = GetDebugSettings();
    EXPECT_TRUE(settings.UseDebugLog);
    EXPECT_EQ(settings.DebugLevel, 2);
    EXPECT_EQ(settings.Libraries.size(), 14u);
    // Stops the test on a wrong count, since the lookups below rely on the full option table.
    ASSERT_EQ(settings.Options.size(), 89u);
    EXPECT_EQ(DIAGNOSTIC_OPTION_COUNT, 89u);
    EXPECT_TRUE(settings.IsOptionOn(S(L"ReportDuplicateControlIDs")));
    EXPECT_TRUE(settings.IsOptionOn(S(L"CairoShapeAntiAlias")));
    EXPECT_FALSE(settings.IsOptionOn(S(L"DiagnoseAccessibility")));
    EXPECT_FALSE(IsOptionOn(S(L"diagnoseaccessibility")));
    // An unknown name counts as off and is no error.
    EXPECT_FALSE(IsOptionOn(S(L"NoSuchOption")));
    // Option data is kept as text and converted on request.
    EXPECT_EQ(settings.GetOptionDataAsInteger(S(L"DrawCacheMaxPages")), 20);
    EXPECT_FLOAT_EQ(settings.GetOptionDataAsFloat(S(L"FixedJustification")), 0.0f);
    EXPECT_EQ(std::wstring(settings.GetOptionData(S(L"SaveIdeaScoreWhenCreated")).c_str()), L"TEST IDEA SCORE.kel");
    EXPECT_TRUE(settings.GetOptionData(S(L"NoSuchOption")).IsEmpty());
    EXPECT_EQ(settings.FindOption(S(L"DiagnoseAccessibility"))->area, AREA_GUI);
    EXPECT_EQ(settings.FindOption(S(L"AllowPrintToFileInTavelDebug"))->area, AREA_TAVEL);
    EXPECT_EQ(settings.FindOption(S(L"HideMarovantRibbon"))->area, AREA_MAROVANT);
    EXPECT_EQ(std::wstring(settings.FindOption(S(L"DiagnoseAccessibility"))->description.c_str()),
              L"Force accessibility on and log output");
    const ErrorHandlingFlags& flags = GetErrorHandlingFlags();
    EXPECT_TRUE(flags.ShowMessageBoxes);
    EXPECT_FALSE(flags.LogAsserts);
    EXPECT_FALSE(flags.HeapChecking);
    EXPECT_FALSE(flags.MaskFPExceptions);
}

// The user's and the machine's settings are not merged. If the user has a key, the machine's
// version of that key is ignored entirely, even for values the user did not set.
TEST(DiagnosticsSettings, UserKeyHidesTheMachineKey)
{
    TreeNode machine;
    // Differs from the default of 2, so the check below can tell a merged value from a hidden one.
    machine.AddChild(new TreeNode(S(L"DebugLevel"), 4));
    machine.AddChild(new TreeNode(Option(L"DiagnoseAccessibility", true, L"m")));
    Store(L"Debugging", false, machine);
    TreeNode user;
    user.AddChild(new TreeNode(S(L"UseDebugLog"), false));
    user.AddChild(new TreeNode(Option(L"DrawCacheMaxPages", true, nullptr))); // no ExData: data cleared
    TreeNode* libraries = new TreeNode(S(L"Libraries"));
    // The lower-case name still has to select AREA_GUI.
    libraries->AddChild(new TreeNode(S(L"gui"), true));
    libraries->AddChild(new TreeNode(S(L"Quorvis"), true));
    user.AddChild(libraries);
    Store(L"Debugging", true, user);

    TreeNode logging;
    logging.AddChild(new TreeNode(S(L"Unicode"), true));
    // Stored for the machine alone. The user has other keys but not this one, so the machine's
    // copy applies: hiding works key by key.
    Store(L"LoggingSettings", false, logging);
    TreeNode errors;
    errors.AddChild(new TreeNode(S(L"ShowMessageBoxes"), false));
    // Stored as the text "1" and not as a boolean, yet it must read as true.
    errors.AddChild(new TreeNode(S(L"HeapChecking"), S(L"1")));
    errors.AddChild(new TreeNode(S(L"LogAsserts"), true));
    Store(L"ErrorHandling", true, errors);

    // Belongs between the last Store and the load, whose results have to show what was just
    // stored.
    Platform::PreferenceService::GetInstance().Reset();
    LoadDiagnosticsSettings();
    const DebugSettings& settings = GetDebugSettings();
    EXPECT_FALSE(settings.UseDebugLog);
    EXPECT_EQ(settings.DebugLevel, 2); // the machine's 4 is hidden
    // The machine turned this option on, but with its key hidden the default of off remains.
    EXPECT_FALSE(settings.IsOptionOn(S(L"DiagnoseAccessibility")));
    EXPECT_TRUE(settings.IsOptionOn(S(L"DrawCacheMaxPages")));
    EXPECT_TRUE(settings.GetOptionData(S(L"DrawCacheMaxPages")).IsEmpty());
    // Cleared data converts to 0. The default of 20 does not come back.
    EXPECT_EQ(settings.GetOptionDataAsInteger(S(L"DrawCacheMaxPages")), 0);
    // A stored Libraries node replaces the default set of 14 areas and does not add to it.
    EXPECT_EQ(settings.Libraries, (std::set<int>{AREA_GUI, AREA_QUORVIS}));
    EXPECT_TRUE(IsCategoryEnabled(LOG_UNICODE)); // only the machine had logging settings
    EXPECT_FALSE(IsCategoryEnabled(LOG_MISCELLANEOUS));
    const ErrorHandlingFlags& flags = GetErrorHandlingFlags();
    EXPECT_FALSE(flags.ShowMessageBoxes);
    EXPECT_TRUE(flags.HeapChecking);
    EXPECT_TRUE(flags.LogAsserts);
}

// Tells a Libraries node without children, which turns all areas off, from a missing one, which
// leaves the areas as they were.
TEST(DiagnosticsSettings, EmptyLibrariesDisableEveryArea)
{
    TreeNode tree;
    tree.AddChild(new TreeNode(S(L"Libraries")));
    DebugSettings settings;
    ReadDebugSettings(tree, settings);
    EXPECT_TRUE(settings.Libraries.empty());
    TreeNode none;
    DebugSettings untouched;
    untouched.ClearAreas();
    // A set other than the default, so a reader that restored the defaults would be noticed.
    untouched.EnableArea(AREA_OTHER);
    ReadDebugSettings(none, untouched);
    EXPECT_EQ(untouched.Libraries, std::set<int>{AREA_OTHER});
}

TEST(DiagnosticsSettings, WriteThenReadRoundTrip)
{
    DebugSettings settings;
    settings.DebugLevel = 3;
    settings.SetOptionValue(S(L"AppendClassNameToDialogTitles"), true);
    // An unknown name is dropped and adds no option. The child count below would otherwise be one
    // higher.
    settings.SetOptionValue(S(L"NoSuchOption"), true);
    settings.ClearAreas();
    settings.EnableArea(AREA_UTILS);
    settings.EnableArea(AREA_UTILS);
    TreeNode tree;
    // Writing must first throw out what the tree held. A surviving stale node would spoil both the
    // count and the position of UseDebugLog.
    tree.AddChild(new TreeNode(S(L"stale")));
    WriteDebugSettings(tree, settings);
    // Two plain values, 89 options and the Libraries node make 92 children.
    EXPECT_EQ(tree.GetChildCount(), 2u + 89u + 1u);
    EXPECT_EQ(std::wstring(tree.GetChildAt(0)->GetLabel().c_str()), L"UseDebugLog");
    // All 14 areas are written, though just one is enabled. The read below still gives only
    // AREA_UTILS, so each entry carries its own on or off state.
    EXPECT_EQ(tree.FindChild(S(L"Libraries"))->GetChildCount(), 14u);
    DebugSettings back;
    ReadDebugSettings(tree, back);
    EXPECT_EQ(back.DebugLevel, 3);
    EXPECT_TRUE(back.IsOptionOn(S(L"AppendClassNameToDialogTitles")));
    EXPECT_EQ(back.GetOptionDataAsInteger(S(L"DrawCacheMaxPages")), 20);
    EXPECT_EQ(back.Libraries, std::set<int>{AREA_UTILS});
    // Until this call the settings were local objects. The free function IsOptionOn asks the
    // process-wide ones.
    SetDebugSettings(back);
    EXPECT_TRUE(IsOptionOn(S(L"AppendClassNameToDialogTitles")));

    ErrorHandlingFlags flags;
    flags.MaskFPExceptions = true;
    TreeNode errors;
    WriteErrorHandlingFlags(errors, flags);
    ASSERT_EQ(errors.GetChildCount(), 4u);
    // The position matters as well as the text: the fourth child is MaskFPExceptions, and booleans
    // are written as words.
    EXPECT_EQ(std::wstring(errors.GetChildAt(3)->GetValue().c_str()), L"True");
    ErrorHandlingFlags read;
    // Starts out opposite to the written value, so the final true can only come from the tree.
    read.ShowMessageBoxes = false;
    ReadErrorHandlingFlags(errors, read);
    EXPECT_TRUE(read.MaskFPExceptions);
    EXPECT_TRUE(read.ShowMessageBoxes);
}

TEST(DiagnosticsSettings, SourceAreasOfPaths)
{
    struct Row
    {
        const char* path;
        int area;
    };
    // The folder after Shared decides, or the one after Shared/Projects, and "shared" may be in
    // lower case. Elsewhere a project name within the path is enough, even as part of a longer
    // name such as tavelstuff. A folder under Shared that is not known gives AREA_OTHER.
    const Row rows[] = {
        {"/src/Source/Shared/Gui/Windows/x.cpp", AREA_GUI},
        {"/src/Source/Shared/Utils/Network/KNIPAddr.cpp", AREA_UTILS},
        {"/src/Source/shared/Projects/Quorvis/Server.cpp", AREA_QUORVIS},
        {"/work/Marovant/Score.cpp", AREA_MAROVANT},
        {"/work/tavelstuff/a.cpp", AREA_TAVEL},
        {"/work/elsewhere/a.cpp", AREA_OTHER},
        {"/src/Shared/nothing/a.cpp", AREA_OTHER},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DebugSettings::SourceAreaOfPath(AnsiString(row.path)), row.area) << row.path;
    EXPECT_STREQ(DebugSettings::AreaName(AREA_NONE), "");
    EXPECT_STREQ(DebugSettings::AreaName(AREA_QUORVIS), "Quorvis");
}

// Integers keep the first answer they gave, even if the store changes later, while strings are
// read again on each call.
TEST(DiagnosticsSettings, CategoryValuesAreCachedStringsAreNot)
{
    TreeNode values;
    values.AddChild(new TreeNode(S(L"Level"), 7));
    values.AddChild(new TreeNode(S(L"On"), true));
    values.AddChild(new TreeNode(S(L"Name"), S(L"first")));
    Store(L"Unicode", true, values);

    EXPECT_EQ(GetCategoryInteger(LOG_UNICODE, S(L"Level"), 1), 7);
    // The default is remembered like a stored value, so the next call gets 3 although it passes 9.
    EXPECT_EQ(GetCategoryInteger(LOG_UNICODE, S(L"Missing"), 3), 3);
    EXPECT_EQ(GetCategoryInteger(LOG_UNICODE, S(L"Missing"), 9), 3); // the first answer stays
    EXPECT_TRUE(GetCategoryBoolean(LOG_UNICODE, S(L"On"), false));

    values.FindChild(S(L"Level"))->SetIntValue(8);
    values.FindChild(S(L"Name"))->SetValue(S(L"second"));
    Store(L"Unicode", true, values);
    // The store now says 8, but the 7 from the first call is returned.
    EXPECT_EQ(GetCategoryInteger(LOG_UNICODE, S(L"Level"), 1), 7);
    EXPECT_EQ(std::wstring(GetCategoryString(LOG_UNICODE, S(L"Name"), S(L"")).c_str()), L"second");
    EXPECT_EQ(std::wstring(GetCategoryString(LOG_UNICODE, S(L"None"), S(L"d")).c_str()), L"d");

    // Machine values are not consulted by the category getters.
    TreeNode machine;
    machine.AddChild(new TreeNode(S(L"Level"), 5));
    Store(L"FloatingPoint", false, machine);
    // The machine's 5 is passed over and the caller's default comes back. This differs from
    // LoadDiagnosticsSettings, which does fall back to the machine's keys.
    EXPECT_EQ(GetCategoryInteger(LOG_FLOATING_POINT, S(L"Level"), -1), -1);
}

TEST(DiagnosticsSettings, ProcessStatistics)
{
    EXPECT_GT(PhysicalMemoryKB(), 0u);
    // A fixed figure: 0x40000000 KB is 1 TB.
    EXPECT_EQ(AddressSpaceKB(), 0x40000000u);
    EXPECT_GT(ResidentMemoryKB(), 0u);
    EXPECT_GE(VirtualMemoryKB(), ResidentMemoryKB());
    // Both start at 1 so that the zeros below must have been written by the call. No process has
    // the id -1, and failure is reported as zero sizes.
    uint64_t resident = 1;
    uint64_t size = 1;
    GetProcessMemory(-1, resident, size);
    EXPECT_EQ(resident, 0u);
    EXPECT_EQ(size, 0u);
    // One short of 5120 takes no block and 10240 takes two, so a request is rounded down to whole
    // blocks.
    ConsumeMemory(5119);
    EXPECT_EQ(ConsumedMemoryBlockCount(), 0u);
    ConsumeMemory(10240);
    EXPECT_EQ(ConsumedMemoryBlockCount(), 2u);
    Kel::String now = CurrentTimeText();
    // Same shape as the text of the C function ctime: 24 characters and a closing newline.
    EXPECT_EQ(now.GetLength(), 25u);
    EXPECT_EQ(now[24], L'\n');
}
