/*
 * Exercises the preference store from memory to disk: values are set in a cached domain,
 * Synchronize merges them into a JSON file per domain and scope, and Reset forgets the cache so
 * that the next read comes from the file. The service is a single instance shared by the tests, so
 * the fixture resets it and collects its error messages afresh for each one. File locations follow
 * environment variables, which some tests change on the way. Several tests write the file directly
 * to play the part of another process or of a damaged disk.
 */
#include "Platform/PreferenceService.h"
#include "TestSupport/TempEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Platform::PreferenceService;
using Platform::PrefScope;
using Platform::PrefValue;

namespace {

const char* const kDomain = "com.example.test";

// Reads the variable anew on each call, so the result follows a change. It must be set, because a
// std::string cannot be built from the null that getenv returns for a missing variable.
std::string PrefsRoot()
{
    return std::getenv("QV_PREFS_DIR");
}

// The key "Data" stands at two levels with different strings, one empty and one not ASCII, so a
// mix-up of levels, a lost empty string or a damaged encoding makes the comparison fail.
PrefValue SampleTree()
{
    PrefValue inner = PrefValue::MakeDictionary();
    inner.SetValue("Data", PrefValue::MakeString("caf\xc3\xa9"));
    PrefValue root = PrefValue::MakeDictionary();
    root.SetValue("Data", PrefValue::MakeString(""));
    root.SetValue("Child", inner);
    root.SetValue("Count", PrefValue::MakeInteger(5));
    root.SetValue("Flag", PrefValue::MakeBool(true));
    return root;
}

class PreferenceServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceService::GetInstance().Reset();
        PreferenceService::GetInstance().SetErrorHandler([this](const std::string& text) { m_Errors.push_back(text); });
    }
    // The handler captures this fixture and the service outlives it, so it has to be removed
    // before the fixture is destroyed.
    void TearDown() override { PreferenceService::GetInstance().SetErrorHandler(nullptr); }
    std::vector<std::string> m_Errors;
};

} // namespace

TEST_F(PreferenceServiceTest, FoldersFollowTheEnvironment)
{
    EXPECT_EQ(PreferenceService::GetScopeFolder(PrefScope::USER), PrefsRoot() + "/user");
    EXPECT_EQ(PreferenceService::GetScopeFolder(PrefScope::MACHINE), PrefsRoot() + "/machine");
    EXPECT_EQ(PreferenceService::GetDomainFile(kDomain, PrefScope::USER), PrefsRoot() + "/user/" + kDomain + ".json");

    ::unsetenv("QV_PREFS_DIR");
    ::setenv("XDG_CONFIG_HOME", "/x/config/", 1);
    // The trailing slash of the variable is dropped before the folder name is added. The machine
    // scope ignores XDG_CONFIG_HOME and falls back to a fixed path.
    EXPECT_EQ(PreferenceService::GetScopeFolder(PrefScope::USER), "/x/config/Vorn");
    EXPECT_EQ(PreferenceService::GetScopeFolder(PrefScope::MACHINE), "/var/lib/Vorn");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(PreferenceService::GetScopeFolder(PrefScope::USER), "/h/.config/Vorn");
}

TEST_F(PreferenceServiceTest, DomainsThatAreNotPlainFileNamesAreRefused)
{
    for (const char* bad : {"", ".", "..", "a/b", "../x", "a b", "a\\b"})
    {
        EXPECT_FALSE(PreferenceService::IsValidDomain(bad)) << bad;
        // The domain becomes part of a file name, so "../x" would lead out of the scope folder.
        // SetValue therefore has to refuse it too, not just the separate check.
        EXPECT_FALSE(PreferenceService::GetInstance().SetValue("k", PrefValue::MakeBool(true), bad, PrefScope::USER));
    }
    EXPECT_TRUE(PreferenceService::IsValidDomain("com.vorn.Quorvis7"));
}

TEST_F(PreferenceServiceTest, RoundTripThroughTheFileWithModeAndScopes)
{
    PreferenceService& service = PreferenceService::GetInstance();
    ASSERT_TRUE(service.SetValue("Tree", SampleTree(), kDomain, PrefScope::USER));
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::USER));

    std::string file = PreferenceService::GetDomainFile(kDomain, PrefScope::USER);
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Without this the read below could be answered from memory and would prove nothing about the
    // file.
    service.Reset();
    PrefValue read;
    ASSERT_TRUE(service.CopyValue("Tree", kDomain, PrefScope::USER, read));
    EXPECT_EQ(read, SampleTree());
    EXPECT_EQ(read.Find("Count")->GetType(), PrefValue::Type::INTEGER);
    EXPECT_TRUE(read.Find("Count")->FitsInt32());

    // The machine scope is another file and does not see the user's value.
    EXPECT_FALSE(service.CopyValue("Tree", kDomain, PrefScope::MACHINE, read));
    // A failed CopyValue also clears its output, which still held the tree from the read above.
    EXPECT_TRUE(read.IsNone());
    std::vector<std::string> keys;
    ASSERT_TRUE(service.CopyKeyList(kDomain, PrefScope::USER, keys));
    EXPECT_EQ(keys, std::vector<std::string>{"Tree"});
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(PreferenceServiceTest, SynchronizeSeesOtherWritersAndKeepsTheirKeys)
{
    PreferenceService& service = PreferenceService::GetInstance();
    std::string file = PreferenceService::GetDomainFile(kDomain, PrefScope::MACHINE);
    PrefValue first;
    // Besides finding nothing, this read loads the domain into the cache while no file exists,
    // which sets up the stale answer checked after the outside write.
    ASSERT_FALSE(service.CopyValue("Other", kDomain, PrefScope::MACHINE, first));

    // Another process writes the file behind our back.
    PrefValue outside = PrefValue::MakeDictionary();
    outside.SetValue("Other", PrefValue::MakeString("x"));
    std::string error;
    ASSERT_TRUE(PreferenceService::WriteFileAtomically(file, outside, error)) << error;
    EXPECT_FALSE(service.CopyValue("Other", kDomain, PrefScope::MACHINE, first)); // cached
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::MACHINE));
    ASSERT_TRUE(service.CopyValue("Other", kDomain, PrefScope::MACHINE, first));
    EXPECT_EQ(first.GetString(), "x");

    // Our change is merged over the stored file, not over the stale copy.
    service.SetValue("Mine", PrefValue::MakeInteger(-3), kDomain, PrefScope::MACHINE);
    // Written after our own change is pending but before it is saved. The file then holds Other
    // and Later, and the merge adds Mine, which makes the three keys counted below.
    outside.SetValue("Later", PrefValue::MakeBool(false));
    ASSERT_TRUE(PreferenceService::WriteFileAtomically(file, outside, error));
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::MACHINE));
    PrefValue stored;
    ASSERT_TRUE(PreferenceService::ReadFile(file, stored, error));
    EXPECT_EQ(stored.GetCount(), 3u);
    EXPECT_EQ(stored.Find("Mine")->GetInteger(), -3);
    EXPECT_TRUE(stored.Find("Later") != nullptr);

    // A NONE value removes the key.
    service.SetValue("Other", PrefValue(), kDomain, PrefScope::MACHINE);
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::MACHINE));
    ASSERT_TRUE(PreferenceService::ReadFile(file, stored, error));
    EXPECT_EQ(stored.Find("Other"), nullptr);
}

TEST_F(PreferenceServiceTest, RelocatedByPrefsDir)
{
    PreferenceService& service = PreferenceService::GetInstance();
    service.SetValue("K", PrefValue::MakeString("first"), kDomain, PrefScope::USER);
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::USER));

    std::string other = PrefsRoot() + "-moved";
    ::setenv("QV_PREFS_DIR", other.c_str(), 1);
    PrefValue read;
    // No Reset is needed after the move: a value cached for the old location must not show up
    // under the new one.
    EXPECT_FALSE(service.CopyValue("K", kDomain, PrefScope::USER, read));
    service.SetValue("K", PrefValue::MakeString("second"), kDomain, PrefScope::USER);
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::USER));
    // Synchronize had to create the folders as well, since nothing existed under the new root.
    EXPECT_EQ(::access((other + "/user/" + kDomain + ".json").c_str(), F_OK), 0);
    // This folder lies beside the test's root and not inside it, so it is removed here.
    TestSupport::RemoveTree(other);
}

TEST_F(PreferenceServiceTest, DamagedFilesReadAsAbsentWithAnError)
{
    PreferenceService& service = PreferenceService::GetInstance();
    std::string folder = PreferenceService::GetScopeFolder(PrefScope::USER);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string file = PreferenceService::GetDomainFile(kDomain, PrefScope::USER);
    // An object that is cut off, two valid JSON texts whose top level is not an object, and bytes
    // that are not UTF-8. All four must be treated alike.
    const char* contents[] = {"{ \"Tree\": ", "[1, 2]", "\"text\"", "\xff\xfe{}"};
    for (const char* bytes : contents)
    {
        // Each round starts without cache and without old messages, so the error it finds comes
        // from its own file.
        service.Reset();
        m_Errors.clear();
        TestSupport::WriteFile(file, bytes);
        PrefValue read;
        EXPECT_FALSE(service.CopyValue("Tree", kDomain, PrefScope::USER, read)) << bytes;
        EXPECT_FALSE(m_Errors.empty()) << bytes;
        EXPECT_FALSE(service.GetLastError().empty());
    }
    // Unknown kinds inside a valid file come through as NONE, never as a crash.
    service.Reset();
    TestSupport::WriteFile(file, "{\"Tree\": {\"Data\": 5, \"List\": [1], \"Nil\": null, \"Big\": 1e300}}");
    PrefValue read;
    ASSERT_TRUE(service.CopyValue("Tree", kDomain, PrefScope::USER, read));
    // The keys stay in the dictionary although their kinds are not supported, so Find returns a
    // NONE value and not null. A number of 1e300 cannot be an integer and is read as REAL.
    EXPECT_EQ(read.Find("List")->GetType(), PrefValue::Type::NONE);
    EXPECT_EQ(read.Find("Nil")->GetType(), PrefValue::Type::NONE);
    EXPECT_EQ(read.Find("Big")->GetType(), PrefValue::Type::REAL);
    EXPECT_FALSE(read.Find("Data")->IsString());

    // Saving over a damaged file keeps the damaged one aside.
    service.Reset();
    TestSupport::WriteFile(file, "{ broken");
    service.SetValue("Tree", SampleTree(), kDomain, PrefScope::USER);
    ASSERT_TRUE(service.Synchronize(kDomain, PrefScope::USER));
    EXPECT_EQ(TestSupport::ReadFile(file + ".bad"), "{ broken");
}

TEST_F(PreferenceServiceTest, SaveThatCannotBeWrittenFails)
{
    PreferenceService& service = PreferenceService::GetInstance();
    // The scope folder's place is taken by a file: no one, root included, can write there.
    TestSupport::WriteFile(PreferenceService::GetScopeFolder(PrefScope::USER), "not a folder");
    // Setting succeeds because it only records the change in memory; the failure shows when it is
    // saved.
    ASSERT_TRUE(service.SetValue("K", PrefValue::MakeBool(true), kDomain, PrefScope::USER));
    EXPECT_FALSE(service.Synchronize(kDomain, PrefScope::USER));
    EXPECT_FALSE(m_Errors.empty());
    // The change stays pending and reaches the file once it can be written.
    ::unlink(PreferenceService::GetScopeFolder(PrefScope::USER).c_str());
    // There is no second SetValue, so this saves the change left over from the failed attempt. The
    // folder is created on the way, now that the file in its place is gone.
    EXPECT_TRUE(service.Synchronize(kDomain, PrefScope::USER));
    service.Reset();
    PrefValue read;
    EXPECT_TRUE(service.CopyValue("K", kDomain, PrefScope::USER, read));
}

TEST_F(PreferenceServiceTest, SaveIntoReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    PreferenceService& service = PreferenceService::GetInstance();
    std::string folder = PreferenceService::GetScopeFolder(PrefScope::MACHINE);
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0500), 0);
    service.SetValue("K", PrefValue::MakeBool(true), kDomain, PrefScope::MACHINE);
    EXPECT_FALSE(service.Synchronize(kDomain, PrefScope::MACHINE));
    EXPECT_FALSE(m_Errors.empty());
}
