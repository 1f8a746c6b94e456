/*
 * Tests Settings, which holds a user store and a machine store, each a tree of named nodes kept in
 * a file of its own. Setting a node replaces the one of the same name, and changes reach the disk
 * only through a save. Save(false) writes the user store alone and Save(true) writes both. Most
 * tests work in blocks: one Settings writes, goes away, and a fresh one from OpenSettings shows
 * what really arrived on disk.
 */
#include "AppServicesTestSupport.h"

#include "Gui/GuiServices/Settings.h"
#include "Platform/PreferenceService.h"
#include "TestSupport/TempEnv.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>
#include <memory>

using namespace AppServicesTest;

namespace {

const wchar_t kDomain[] = L"org.example.SettingsTest";

std::unique_ptr<Settings> OpenSettings()
{
    // A fresh read of the files, as another run of the program would see them.
    Platform::PreferenceService::GetInstance().Reset();
    return std::unique_ptr<Settings>(new Settings(L"Vorn", L"Test Product", L"Preferences", kDomain));
}

// The child is made with new and handed to its parent, which takes it over; nothing here deletes
// it.
TreeNode ServerNode(const wchar_t* host)
{
    TreeNode node(Kel::String(L"ServerSettings"));
    node.AddChild(new TreeNode(L"Host", host));
    return node;
}

} // namespace

TEST(Settings, SettingANodeTwiceKeepsOneCopyOfTheLatest)
{
    auto settings = OpenSettings();
    EXPECT_EQ(settings->GetUserNode(L"ServerSettings"), nullptr);
    TreeNode first = ServerNode(L"10.0.0.1");
    settings->SetUserNode(first);
    settings->SetUserNode(ServerNode(L"10.0.0.2"));
    EXPECT_TRUE(settings->IsModified());

    TreeNode* root = settings->GetUserStore().GetRootNode();
    // The second call replaced the first node instead of adding a sibling, so the root has one
    // child.
    ASSERT_EQ(root->GetChildCount(), 1u);
    TreeNode* stored = settings->GetUserNode(L"ServerSettings");
    ASSERT_NE(stored, nullptr);
    // Built afresh from the same values, so that the comparison is by content and not by address.
    TreeNode second = ServerNode(L"10.0.0.2");
    EXPECT_TRUE(stored->IsEqual(&second));
    // The caller keeps its own node, untouched.
    EXPECT_EQ(W(first.GetChildValue(L"Host", L"")), L"10.0.0.1");

    settings->SetMachineNode(ServerNode(L"a"));
    settings->SetMachineNode(ServerNode(L"b"));
    ASSERT_EQ(settings->GetMachineStore().GetRootNode()->GetChildCount(), 1u);
    TreeNode b = ServerNode(L"b");
    EXPECT_TRUE(settings->GetMachineNode(L"ServerSettings")->IsEqual(&b));
    EXPECT_EQ(settings->GetUserNode(L"Other"), nullptr);
}

TEST(Settings, BothStoresPersistUnderTheRelocatedFolder)
{
    {
        auto settings = OpenSettings();
        settings->SetUserNode(ServerNode(L"user-host"));
        settings->SetMachineNode(ServerNode(L"machine-host"));
        // Saving the user store alone leaves the machine store as it was on disk.
        EXPECT_TRUE(settings->Save(false));
        // The flag is clear although the machine node has not been written, so a machine change
        // needs Save(true) whatever IsModified says.
        EXPECT_FALSE(settings->IsModified());
    }
    const std::string userFile = PrefsDir() + "/user/org.example.SettingsTest.json";
    const std::string machineFile = PrefsDir() + "/machine/org.example.SettingsTest.json";
    EXPECT_TRUE(PathExists(userFile));
    // Destroying the Settings did not write the machine store either.
    EXPECT_FALSE(PathExists(machineFile));
    {
        auto settings = OpenSettings();
        ASSERT_NE(settings->GetUserNode(L"ServerSettings"), nullptr);
        EXPECT_EQ(W(settings->GetUserNode(L"ServerSettings")->GetChildValue(L"Host", L"")), L"user-host");
        // The machine node of the first block is lost, so it has to be set again before the full
        // save.
        EXPECT_EQ(settings->GetMachineNode(L"ServerSettings"), nullptr);
        settings->SetMachineNode(ServerNode(L"machine-host"));
        EXPECT_TRUE(settings->Save(true));
    }
    EXPECT_TRUE(PathExists(machineFile));
    auto settings = OpenSettings();
    ASSERT_NE(settings->GetMachineNode(L"ServerSettings"), nullptr);
    EXPECT_EQ(W(settings->GetMachineNode(L"ServerSettings")->GetChildValue(L"Host", L"")), L"machine-host");
}

TEST(Settings, MergeCopiesTheMachineTreeOnlyIntoAnEmptyUserStore)
{
    {
        auto settings = OpenSettings();
        settings->SetMachineNode(ServerNode(L"machine-host"));
        settings->GetMachineStore().Save(); // the user store stays unwritten
    }
    {
        auto settings = OpenSettings();
        settings->MergeMachineIntoUser();
        // A merge alone does not count as a change, so it gives no reason to save.
        EXPECT_FALSE(settings->IsModified());
        ASSERT_NE(settings->GetUserNode(L"ServerSettings"), nullptr);
        EXPECT_EQ(W(settings->GetUserNode(L"ServerSettings")->GetChildValue(L"Host", L"")), L"machine-host");
        // A deep copy: changing it leaves the machine tree alone.
        settings->GetUserNode(L"ServerSettings")->SetValue(L"changed");
        // ServerNode puts its data in the Host child and leaves its own value empty, so any text
        // here would have come from the user copy.
        EXPECT_TRUE(settings->GetMachineNode(L"ServerSettings")->GetValue().IsEmpty());
        settings->SetUserNode(ServerNode(L"user-host"));
        settings->Save(false);
    }
    auto settings = OpenSettings();
    settings->MergeMachineIntoUser();
    // The user store now has saved content, so this merge leaves it alone and user-host stays
    // instead of machine-host.
    EXPECT_EQ(W(settings->GetUserNode(L"ServerSettings")->GetChildValue(L"Host", L"")), L"user-host");
}

TEST(Settings, DeleteNodeDoesNothingOnThisPlatform)
{
    auto settings = OpenSettings();
    settings->SetUserNode(ServerNode(L"h"));
    // Saving first clears the modified flag, so the true below can only come from DeleteNode, even
    // though it removed nothing.
    settings->Save(false);
    EXPECT_FALSE(settings->DeleteNode(L"ServerSettings", true));
    EXPECT_TRUE(settings->IsModified());
    EXPECT_NE(settings->GetUserNode(L"ServerSettings"), nullptr);
    // Reads the files again, which shows that the node is still on disk as well as in memory.
    EXPECT_NE(OpenSettings()->GetUserNode(L"ServerSettings"), nullptr);
}
