/*
 * Tests the registry-style interface laid over the preference service. A key's path is split into
 * parts: the first names a top-level value of the domain, and the remaining parts and the value
 * name lead down through nested dictionaries. Writes go to the machine scope, while reads follow
 * the scope in the key. The accessor and the service are both process-wide singletons, so the
 * fixture resets the service before each test.
 */
#include "Platform/PreferenceService.h"
#include "Utils/MacRegistryAccessor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Platform::PreferenceService;
using Platform::PrefScope;
using Platform::PrefValue;

namespace {

const wchar_t kDomain[] = L"com.example.registry";

RegistryKey Key(const wchar_t* path, bool userScope = false)
{
    // The second argument picks the scope, 1 for the user and 0 for the machine, which is the
    // default here.
    return RegistryKey(0, userScope ? 1 : 0, Kel::String(kDomain), Kel::String(path), 0);
}

std::vector<std::wstring> Names(const Kel::StringList& list)
{
    std::vector<std::wstring> names;
    for (size_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i).c_str());
    return names;
}

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { PreferenceService::GetInstance().Reset(); }
    MacRegistryAccessor& m_Registry = MacRegistryAccessor::GetInstance();
};

} // namespace

TEST_F(RegistryTest, WritesGoToTheMachineScope)
{
    // The key asks for the user scope, but the value is then found through the machine key and not
    // through the user key.
    ASSERT_TRUE(m_Registry.SetString(Key(L"a/b", true), Kel::String(L"n"), Kel::String(L"x")));
    bool found = false;
    EXPECT_EQ(std::wstring(m_Registry.GetString(Key(L"a/b"), Kel::String(L"n"), found).c_str()), L"x");
    EXPECT_TRUE(found);
    EXPECT_TRUE(m_Registry.GetString(Key(L"a/b", true), Kel::String(L"n"), found).IsEmpty());
    EXPECT_FALSE(found);

    // Paths with backslashes and empty parts name the same key.
    for (const wchar_t* path : {L"a\\b", L"/a//b/"})
    {
        EXPECT_TRUE(m_Registry.KeyExists(Key(path))) << path;
        EXPECT_EQ(std::wstring(m_Registry.GetString(Key(path), Kel::String(L"n"), found).c_str()), L"x");
    }
    // A path made of separators alone has no parts left after splitting, so it names no key.
    EXPECT_FALSE(m_Registry.KeyExists(Key(L"//")));
    EXPECT_FALSE(m_Registry.KeyExists(Key(L"a/b/c")));
    EXPECT_EQ(Names(m_Registry.GetSubKeyNames(Key(L"a"))), std::vector<std::wstring>{L"b"});

    // A write replaces the whole value of the first part.
    ASSERT_TRUE(m_Registry.SetString(Key(L"a/c"), Kel::String(L"m"), Kel::String(L"y")));
    // Writing a/c stored a new dictionary under a, holding just c, so a/b and its value are gone.
    m_Registry.GetString(Key(L"a/b"), Kel::String(L"n"), found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(m_Registry.KeyExists(Key(L"a/b")));

    // The key exists afterwards although the call returns false, so the result must not be read as
    // a sign that nothing was made.
    EXPECT_FALSE(m_Registry.CreateKey(Key(L"made/here")));
    EXPECT_TRUE(m_Registry.KeyExists(Key(L"made/here")));
    // Deletion is refused and the key stays in place.
    EXPECT_FALSE(m_Registry.DeleteKey(Key(L"made")));
    EXPECT_TRUE(m_Registry.KeyExists(Key(L"made")));

    // With no path the text is a top-level value of the domain.
    ASSERT_TRUE(m_Registry.SetString(Key(L""), Kel::String(L"top"), Kel::String(L"t")));
    EXPECT_EQ(std::wstring(m_Registry.GetString(Key(L""), Kel::String(L"top"), found).c_str()), L"t");
}

TEST_F(RegistryTest, ValueKindsAndConversions)
{
    PrefValue dict = PrefValue::MakeDictionary();
    dict.SetValue("int", PrefValue::MakeInteger(5));
    // 5000000000 is above 2147483647, the largest 32-bit int, so it cannot be returned as one and
    // its type is reported as NONE.
    dict.SetValue("big", PrefValue::MakeInteger(5000000000LL));
    dict.SetValue("real", PrefValue::MakeReal(1.5));
    dict.SetValue("upper", PrefValue::MakeString("TRUE"));
    dict.SetValue("answer", PrefValue::MakeString("42"));
    dict.SetValue("flag", PrefValue::MakeBool(false));
    dict.SetValue("sub", PrefValue::MakeDictionary());
    // Stored directly through the service, since the accessor's SetString could not produce these
    // kinds. The domain must match kDomain for the keys below to find it.
    PreferenceService::GetInstance().SetValue("k", dict, "com.example.registry", PrefScope::MACHINE);

    struct Row
    {
        const wchar_t* name;
        RegistryValueType type;
        const wchar_t* text;
        int intValue;
        bool boolValue;
    };
    // An integer counts as true when it is not zero. Text is true when it spells the word in
    // either case, so the text 42 converts to the number 42 but to false as a bool.
    const Row rows[] = {
        {L"int", RegistryValueType::INT, L"5", 5, true},
        {L"big", RegistryValueType::NONE, L"", 0, false},
        {L"real", RegistryValueType::NONE, L"", 0, false},
        {L"upper", RegistryValueType::STRING, L"TRUE", 0, true},
        {L"answer", RegistryValueType::STRING, L"42", 42, false},
        {L"flag", RegistryValueType::BOOL, L"false", 0, false},
    };
    for (const Row& row : rows)
    {
        bool found = false;
        EXPECT_EQ(m_Registry.GetValueType(Key(L"k"), Kel::String(row.name), found), row.type) << row.name;
        // Found means that an entry with this name exists, so it is true even for the big and real
        // rows, whose type is NONE.
        EXPECT_TRUE(found);
        EXPECT_EQ(std::wstring(m_Registry.GetString(Key(L"k"), Kel::String(row.name), found).c_str()), row.text);
        EXPECT_EQ(m_Registry.GetInt(Key(L"k"), Kel::String(row.name), found), row.intValue) << row.name;
        EXPECT_EQ(m_Registry.GetBool(Key(L"k"), Kel::String(row.name), found), row.boolValue) << row.name;
    }
    // Starts as true so that the false below must come from the call. A nested dictionary is a
    // subkey and not a value, so it is not found here and appears among the subkey names instead.
    bool found = true;
    EXPECT_EQ(m_Registry.GetValueType(Key(L"k"), Kel::String(L"sub"), found), RegistryValueType::NONE);
    EXPECT_FALSE(found);
    // Names come back sorted, not in the order they were set, and include the values whose kind is
    // not supported.
    EXPECT_EQ(Names(m_Registry.GetValueNames(Key(L"k"))),
              (std::vector<std::wstring>{L"answer", L"big", L"flag", L"int", L"real", L"upper"}));
    EXPECT_EQ(Names(m_Registry.GetSubKeyNames(Key(L"k"))), std::vector<std::wstring>{L"sub"});
    // With an empty path the subkeys are the dictionaries at the top level of the domain.
    EXPECT_EQ(Names(m_Registry.GetSubKeyNames(Key(L""))), std::vector<std::wstring>{L"k"});

    // The constructors fill in the other forms as well, so a value built from one kind can be read
    // as text or as a number.
    RegistryValue fromInt(-3);
    EXPECT_EQ(std::wstring(fromInt.text.c_str()), L"-3");
    RegistryValue fromBool(true);
    EXPECT_EQ(fromBool.intValue, 1);
    EXPECT_EQ(std::wstring(fromBool.text.c_str()), L"true");
    EXPECT_EQ(RegistryValue().type, RegistryValueType::NONE);
}

TEST_F(RegistryTest, SubAndParentKeys)
{
    struct Row
    {
        const wchar_t* path;
        const wchar_t* sub;
        const wchar_t* parent;
    };
    // A trailing slash is not doubled when a subkey is added and is dropped when the parent is
    // taken, so the parent of a/ is a and not the empty path. An empty path still gets a slash
    // before the new part.
    const Row rows[] = {
        {L"a/", L"a/c", L"a"},
        {L"a", L"a/c", L""},
        {L"a/b/c", L"a/b/c/c", L"a/b"},
        {L"", L"/c", L""},
    };
    for (const Row& row : rows)
    {
        RegistryKey key(0, 1, Kel::String(kDomain), Kel::String(row.path), 7);
        RegistryKey sub = RegistryKey::MakeSubKey(key, Kel::String(L"c"));
        EXPECT_EQ(std::wstring(sub.path.c_str()), row.sub) << row.path;
        // A subkey inherits the flags and scope of its key, whereas the parent made at the end of
        // this test gets flags of 0.
        EXPECT_EQ(sub.flags, 7);
        EXPECT_EQ(sub.userScope, 1);
        RegistryKey parent = RegistryKey::MakeParentKey(key);
        EXPECT_EQ(std::wstring(parent.path.c_str()), row.parent) << row.path;
    }
    EXPECT_EQ(RegistryKey::MakeParentKey(RegistryKey(0, 0, Kel::String(), Kel::String(L"a/b"), 7)).flags, 0);
}

TEST_F(RegistryTest, WriteFailureIsReported)
{
    // The failure below is expected, so the handler swallows the message.
    PreferenceService::GetInstance().SetErrorHandler([](const std::string&) {});
    std::string folder = PreferenceService::GetScopeFolder(PrefScope::MACHINE);
    // A plain file under the folder's name keeps the service from creating the folder, which makes
    // the write fail.
    FILE* blocker = std::fopen(folder.c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    EXPECT_FALSE(m_Registry.SetString(Key(L"a"), Kel::String(L"n"), Kel::String(L"x")));
    // The service outlives this test, so the handler is taken out again.
    PreferenceService::GetInstance().SetErrorHandler(nullptr);
}
