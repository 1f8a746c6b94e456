/*
 * Tests the preference store from the node tree down to the JSON files on disk. A store loads its
 * tree on construction from a domain, a scope and a key, and writes it back on Save; the domain
 * names the file and the scope its folder. All of this goes through one process-wide
 * PreferenceService, so the fixture resets it before each test, and tests reset it again when data
 * must be read from disk. Errors reported by the service are collected so tests can check that a
 * failure was or was not announced.
 */
#include "Platform/PreferenceService.h"
#include "TestSupport/TempEnv.h"
#include "Utils/MacRegistryAccessor.h"
#include "Utils/PreferenceText.h"
#include "Utils/Preferences.h"
#include "Utils/PreferencesProvider.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Platform::PreferenceService;
using Platform::PrefScope;
using Platform::PrefValue;

namespace {

const wchar_t kApp[] = L"com.example.prefs";

Kel::String S(const wchar_t* text)
{
    return Kel::String(text);
}

std::vector<std::wstring> Labels(const TreeNode& node)
{
    std::vector<std::wstring> labels;
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        labels.push_back(node.GetChildAt(i)->GetLabel().c_str());
    return labels;
}

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceService::GetInstance().Reset();
        // The handler captures the fixture, which dies after the test while the service lives on.
        // TearDown therefore has to remove it, or a later error would write into a dead object.
        PreferenceService::GetInstance().SetErrorHandler([this](const std::string& t) { m_Errors.push_back(t); });
    }
    void TearDown() override { PreferenceService::GetInstance().SetErrorHandler(nullptr); }

    // A tree with a value, nested children and an unlabelled child.
    static void Fill(TreeNode& root, const wchar_t* tag)
    {
        TreeNode* server = new TreeNode(S(L"ServerSettings"));
        server->AddChild(new TreeNode(S(L"Server"), S(tag)));
        server->AddChild(new TreeNode(S(L"Port"), 7000));
        root.AddChild(server);
        root.AddChild(new TreeNode(S(L""), S(L"unnamed \u00e9")));
    }

    std::vector<std::string> m_Errors;
};

} // namespace

TEST_F(PreferencesTest, RoundTripInBothScopesKeepsThemApart)
{
    {
        // Both stores share the domain and key and differ in scope alone, so a mix-up would show
        // as the wrong host. The block ends their lives before the reset, leaving the files as the
        // one source for the second read.
        Preferences user(S(L"Vorn"), S(L"Product"), S(L"Preferences"), true, S(kApp));
        EXPECT_FALSE(user.IsLoaded());
        Fill(*user.GetRootNode(), L"user-host");
        ASSERT_TRUE(user.Save());
        Preferences machine(S(L"Vorn"), S(L"Product"), S(L"Preferences"), false, S(kApp));
        EXPECT_FALSE(machine.IsLoaded());
        Fill(*machine.GetRootNode(), L"machine-host");
        ASSERT_TRUE(machine.Save());
    }
    PreferenceService::GetInstance().Reset(); // as a new process would
    Preferences user(S(L"Vorn"), S(L"Product"), S(L"Preferences"), true, S(kApp));
    Preferences machine(S(L"Vorn"), S(L"Product"), S(L"Preferences"), false, S(kApp));
    ASSERT_TRUE(user.IsLoaded());
    ASSERT_TRUE(machine.IsLoaded());
    EXPECT_EQ(Labels(*user.GetRootNode()), (std::vector<std::wstring>{L"ServerSettings", L""}));
    const TreeNode* server = user.GetRootNode()->FindChild(S(L"ServerSettings"));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(std::wstring(server->GetChildValue(S(L"Server"), S(L"")).c_str()), L"user-host");
    EXPECT_EQ(server->GetChildInt(S(L"Port"), 0), 7000);
    EXPECT_EQ(std::wstring(user.GetRootNode()->GetChildAt(1)->GetValue().c_str()), L"unnamed \u00e9");
    EXPECT_EQ(std::wstring(
                  machine.GetRootNode()->FindChild(S(L"ServerSettings"))->GetChildValue(S(L"Server"), S(L"")).c_str()),
              L"machine-host");

    // The test environment must have set this variable, since building a string from a null
    // pointer is undefined.
    const std::string prefs = std::getenv("QV_PREFS_DIR");
    struct stat info;
    ASSERT_EQ(::stat((prefs + "/user/com.example.prefs.json").c_str(), &info), 0);
    // The user's file may be read and written by its owner and by no one else. For the machine
    // file just its existence is checked.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((prefs + "/machine/com.example.prefs.json").c_str(), &info), 0);
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(PreferencesTest, StoredLayoutOrderingAndDuplicates)
{
    TreeNode root(S(L"RootLabel"));
    // Z is added first on purpose: the dictionary sorts by key, so insertion order is lost and Z
    // comes back after B.
    root.AddChild(new TreeNode(S(L"Z"), S(L"z")));
    root.AddChild(new TreeNode(S(L"B"), S(L"1")));
    root.AddChild(new TreeNode(S(L""), S(L"2")));
    // A label can be stored once per node, and the first one wins, so this value is dropped.
    root.AddChild(new TreeNode(S(L"B"), S(L"dup")));
    // Data is the key under which a node stores its own value, so a child with that label would
    // clash with it and is left out.
    root.AddChild(new TreeNode(S(L"Data"), S(L"never")));
    root.AddChild(new TreeNode(S(L""), S(L"3")));
    // A label containing the marker text is stored as it stands, but on reading it is taken for an
    // unnamed node and comes back empty.
    root.AddChild(new TreeNode(S(L"my Unnamed_Node x"), S(L"4")));

    PrefValue dict = TreeNodeToDictionary(&root);
    ASSERT_TRUE(dict.Find("Data")->IsString());
    EXPECT_EQ(dict.Find("Data")->GetString(), "");
    EXPECT_EQ(dict.Find("B")->Find("Data")->GetString(), "1");
    // Unlabelled children are numbered in the order they were added, which keeps 2 ahead of 3
    // after sorting.
    EXPECT_EQ(dict.Find("Unnamed_Node00000000")->Find("Data")->GetString(), "2");
    EXPECT_EQ(dict.Find("Unnamed_Node00000001")->Find("Data")->GetString(), "3");
    EXPECT_EQ(dict.GetCount(), 6u); // Data, B, Z, two unnamed, the marker label

    // The label passed in contains the marker as well, so the new root ends up without one.
    TreeNode* back = DictionaryToTreeNode(dict, S(L"ignored Unnamed_Node"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetLabel().IsEmpty());
    // Keys sort by character code: B, the two numbered markers, Z, and last the label starting
    // with a small m, because capitals come before small letters. Data is the node's value and not
    // a child.
    EXPECT_EQ(Labels(*back), (std::vector<std::wstring>{L"B", L"", L"", L"Z", L""}));
    EXPECT_EQ(std::wstring(back->GetChildAt(1)->GetValue().c_str()), L"2");
    EXPECT_EQ(std::wstring(back->GetChildAt(2)->GetValue().c_str()), L"3");
    EXPECT_EQ(std::wstring(back->GetChildAt(4)->GetValue().c_str()), L"4");
    delete back;

    EXPECT_EQ(DictionaryToTreeNode(PrefValue::MakeString("x"), S(L"")), nullptr);
}

TEST_F(PreferencesTest, DomainsFollowProductAndApplicationId)
{
    // This product has a fixed domain that takes precedence over the application id given last.
    Preferences diagnostics(S(L"c"), S(L"MarovantDiagnostics"), S(L"K"), true, S(L"com.other.app"));
    EXPECT_EQ(diagnostics.GetDomain(), "uk.co.vorn.MarovantDiagnostics");
    Preferences own(S(L"c"), S(L"p"), S(L"K"), true, S(L""));
    EXPECT_EQ(own.GetDomain(), PreferenceService::GetInstance().GetCurrentApplicationDomain());
    PreferenceService::GetInstance().SetCurrentApplicationDomain("com.vorn.MarovantQuorvis7");
    // The store was built before the application domain changed, so with an empty id the domain is
    // looked up on each call and not kept from construction.
    EXPECT_EQ(own.GetDomain(), "com.vorn.MarovantQuorvis7");

    // These two differ in the application id alone, which is enough to keep their values apart.
    Preferences one(S(L"c"), S(L"p"), S(L"K"), true, S(L"com.example.one"));
    Preferences two(S(L"c"), S(L"p"), S(L"K"), true, S(L"com.example.two"));
    one.GetRootNode()->SetValue(S(L"1"));
    two.GetRootNode()->SetValue(S(L"2"));
    ASSERT_TRUE(one.Save());
    ASSERT_TRUE(two.Save());
    Preferences oneAgain(S(L"c"), S(L"p"), S(L"K"), true, S(L"com.example.one"));
    EXPECT_EQ(std::wstring(oneAgain.GetRootNode()->GetValue().c_str()), L"1");
}

TEST_F(PreferencesTest, DeleteKeyIsRefusedAndKeepsTheKey)
{
    Preferences store(S(L"c"), S(L"p"), S(L"K"), true, S(kApp));
    store.GetRootNode()->AddChild(new TreeNode(S(L"x")));
    ASSERT_TRUE(store.Save());
    // The refusal must also leave the stored data intact, which a fresh store confirms below.
    EXPECT_FALSE(store.DeleteKey(S(L"K")));
    Preferences again(S(L"c"), S(L"p"), S(L"K"), true, S(kApp));
    EXPECT_TRUE(again.IsLoaded());
}

TEST_F(PreferencesTest, RelocatedByPrefsDir)
{
    Preferences first(S(L"c"), S(L"p"), S(L"K"), true, S(kApp));
    first.GetRootNode()->SetValue(S(L"here"));
    ASSERT_TRUE(first.Save());
    // The variable is changed without resetting the service, so this shows that the folder is
    // worked out again when it is used. The new folder lies beside the old one, so the test
    // removes it itself.
    const std::string moved = std::string(std::getenv("QV_PREFS_DIR")) + "-elsewhere";
    ::setenv("QV_PREFS_DIR", moved.c_str(), 1);
    Preferences second(S(L"c"), S(L"p"), S(L"K"), true, S(kApp));
    EXPECT_FALSE(second.IsLoaded());
    second.GetRootNode()->SetValue(S(L"there"));
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(::access((moved + "/user/com.example.prefs.json").c_str(), F_OK), 0);
    TestSupport::RemoveTree(moved);
}

TEST_F(PreferencesTest, CorruptOrOddStoredValuesLoadAsAbsent)
{
    // Nothing has been saved yet, so the folder must be made by hand before a file can be placed
    // in it.
    const std::string folder = PreferenceService::GetScopeFolder(PrefScope::USER);
    ::mkdir(folder.c_str(), 0700);
    const std::string file = folder + "/com.example.prefs.json";
    struct Case
    {
        const char* json;
        bool loaded;
    };
    const Case cases[] = {
        {"{\"K\": {\"Data\": \"v\"", false}, // cut short
        {"[]", false},                       // not an object
        {"{\"K\": \"text\"}", false},        // the key is not a dictionary
        {"{\"K\": 17}", false},
        {"{\"K\": {\"Data\": 5, \"child\": {\"Data\": [1]}, \"n\": null}}", true}, // odd kinds ignored
    };
    for (const Case& c : cases)
    {
        // Without the reset the service could answer from the previous case, and without clearing
        // the list an old error would satisfy the check below.
        PreferenceService::GetInstance().Reset();
        m_Errors.clear();
        TestSupport::WriteFile(file, c.json);
        Preferences store(S(L"c"), S(L"p"), S(L"K"), true, S(kApp));
        EXPECT_EQ(store.IsLoaded(), c.loaded) << c.json;
        // A failed load still leaves an empty root, so callers can use the tree without a null
        // check.
        ASSERT_NE(store.GetRootNode(), nullptr);
        EXPECT_FALSE(m_Errors.empty()) << c.json;
        // The number under Data is no string, so the value stays empty. The null entry is no
        // dictionary and gives no child, while child is one and survives even though its own Data
        // is an array.
        if (c.loaded)
        {
            EXPECT_TRUE(store.GetRootNode()->GetValue().IsEmpty());
            EXPECT_EQ(Labels(*store.GetRootNode()), (std::vector<std::wstring>{L"child"}));
        }
        else
        {
            EXPECT_EQ(store.GetRootNode()->GetChildCount(), 0u);
        }
    }
}

TEST_F(PreferencesTest, SaveThatCannotBeWrittenFails)
{
    // An ordinary file occupies the path where the scope folder belongs, so the folder cannot be
    // created and the save has to fail.
    TestSupport::WriteFile(PreferenceService::GetScopeFolder(PrefScope::MACHINE), "a file in the folder's place");
    Preferences store(S(L"c"), S(L"p"), S(L"K"), false, S(kApp));
    store.GetRootNode()->SetValue(S(L"lost?"));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(m_Errors.empty());
}

TEST_F(PreferencesTest, SaveIntoReadOnlyFolderFails)
{
    // Root can write whatever the mode bits say, so the save would succeed and the test would fail
    // for no reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_EQ(::mkdir(PreferenceService::GetScopeFolder(PrefScope::USER).c_str(), 0500), 0);
    Preferences store(S(L"c"), S(L"p"), S(L"K"), true, S(kApp));
    EXPECT_FALSE(store.Save());
}

TEST_F(PreferencesTest, ProviderSelectors)
{
    struct Row
    {
        int selector;
        const wchar_t* product;
        const char* domain;
    };
    // The domains do not follow from the product names by one rule, as selector 3 shows, so the
    // table spells out each pair.
    const Row rows[] = {
        {0, L"Marovant 5", "com.vorn.marovant5"},        {1, L"Marovant 6", "com.vorn.marovant6"},
        {2, L"Marovant 7", "com.vorn.marovant7"},        {3, L"Marovant 6 Quorvis", "uk.co.vorn.Quorvis6"},
        {4, L"Marovant 7 Quorvis", "com.vorn.Quorvis7"},
    };
    PreferencesProvider provider;
    for (const Row& row : rows)
    {
        std::shared_ptr<Preferences> store = provider.GetUserPreferences(row.selector);
        ASSERT_TRUE(store) << row.selector;
        EXPECT_EQ(std::wstring(store->GetProduct().c_str()), row.product);
        EXPECT_EQ(store->GetDomain(), row.domain);
        EXPECT_EQ(std::wstring(store->GetKey().c_str()), L"Preferences");
        EXPECT_EQ(std::wstring(store->GetCompany().c_str()), L"Marovant Software");
        EXPECT_TRUE(store->IsUserScope());
        EXPECT_FALSE(store->IsLoaded());
        EXPECT_FALSE(provider.GetMachinePreferences(row.selector)->IsUserScope());
    }
    // Selectors run from 0 to 4; on either side of that range the provider returns an empty
    // pointer.
    EXPECT_FALSE(provider.GetPreferences(5, true));
    EXPECT_FALSE(provider.GetPreferences(-1, false));

    // Selector 4 in user scope reads what was stored there.
    Preferences writer(S(L"x"), S(L"y"), S(L"Preferences"), true, S(L"com.vorn.Quorvis7"));
    // The writer has another company and product than selector 4, yet the reader finds the value,
    // because domain, scope and key decide where it is stored. The port is stored as text and
    // converted by GetChildInt.
    writer.GetRootNode()->AddChild(new TreeNode(S(L"Port"), S(L"7400")));
    ASSERT_TRUE(writer.Save());
    std::shared_ptr<Preferences> reader = provider.GetUserPreferences(4);
    EXPECT_TRUE(reader->IsLoaded());
    EXPECT_EQ(reader->GetRootNode()->GetChildInt(S(L"Port"), 0), 7400);
    EXPECT_FALSE(provider.GetMachinePreferences(4)->IsLoaded());
}
