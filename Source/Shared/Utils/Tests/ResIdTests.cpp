/*
 * Checks how texts and data are fetched by ResId from installed providers, and how the markers in
 * a text are filled. A text goes from the string provider into a Kel::String constructor, which
 * puts the arguments in place of %1, %2 and so on. The providers, the application name and the
 * current resource file are process-wide, so a value left set by one test is seen by those that
 * run after it. The providers are locals of their tests and are uninstalled before they are
 * destroyed.
 */
#include "Utils/ByteBuffer.h"
#include "Utils/ResId.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

std::wstring W(const Kel::String& s)
{
    return std::wstring(s.c_str(), s.GetLength());
}

// Texts by id, as a program's string table would give them.
class TableProvider : public ResIdStringProvider
{
public:
    std::map<int, std::wstring> texts;
    // Fills %app before the caller fills the numbered markers, so an argument that itself reads
    // "%app" stays as it is.
    Kel::String GetString(const ResId& id) override
    {
        auto found = texts.find(id.GetId());
        return found == texts.end() ? Kel::String() : ReplaceAppName(Kel::String(found->second));
    }
};

class BytesProvider : public ResIdDataProvider
{
public:
    // Puts the bytes into the caller's buffer and leaves data null, so LoadResIdText has to take
    // them from the buffer.
    bool GetData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer& buffer) override
    {
        if (type != MakeResType("TEXT") || id.GetName() != Kel::String(L"greeting"))
            return false;
        const char bytes[] = "gr\xc3\xbc\xc3\x9f dich";
        buffer.Append(reinterpret_cast<const uint8_t*>(bytes), static_cast<int32_t>(std::strlen(bytes)));
        data = nullptr;
        length = buffer.GetLength();
        return true;
    }
};

// Uninstalls the provider on every way out of a test. It sets null, not the provider that was
// there before, so scopes must not be nested, and the provider must be declared first to outlive
// its scope.
struct ProviderScope
{
    explicit ProviderScope(ResIdStringProvider* p) { SetResIdStringProvider(p); }
    ~ProviderScope() { SetResIdStringProvider(nullptr); }
};

} // namespace

TEST(ResId, FieldsAndOrdering)
{
    ResId plain(7);
    EXPECT_EQ(plain.GetId(), 7);
    EXPECT_TRUE(plain.GetName().IsEmpty());
    EXPECT_EQ(plain.GetResourceFile(), 0);
    ResId named(L"Dialog");
    EXPECT_EQ(named.GetId(), 0);
    EXPECT_EQ(W(named.GetName()), L"Dialog");

    EXPECT_TRUE(ResId(5) < ResId(7));
    EXPECT_FALSE(ResId(7) < ResId(5));
    EXPECT_TRUE(ResId(3, Kel::String(L"zz")).GetId() == 0);
    ResId a(L"a"), b(L"b");
    a.SetId(5);
    b.SetId(5);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    b.SetId(4);
    EXPECT_TRUE(b < a); // the id decides before the name
    std::set<ResId> ordered{ResId(9), ResId(2), ResId(5)};
    EXPECT_EQ(ordered.begin()->GetId(), 2);
}

TEST(ResId, NoProviderGivesEmptyTexts)
{
    EXPECT_TRUE(LoadResIdString(ResId(1)).IsEmpty());
    // The caller owns the array and frees it with delete[]; without a text it still holds the
    // terminator.
    wchar_t* text = NewResIdWideText(ResId(1));
    EXPECT_EQ(text[0], L'\0');
    delete[] text;
    EXPECT_TRUE(Kel::String(ResId(1)).IsEmpty());
    EXPECT_TRUE(Kel::String(ResId(1), Kel::String(L"x")).IsEmpty());

    ByteBuffer buffer;
    // Start values other than null and 0 prove that a failed load resets both.
    const void* data = &buffer;
    int length = 99;
    EXPECT_FALSE(LoadResIdData(ResId(1), MakeResType("TREE"), data, length, buffer));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(LoadResIdText(ResId(1), MakeResType("TREE")).IsEmpty());
}

TEST(ResId, ArgumentSubstitution)
{
    TableProvider table;
    table.texts = {{1, L"Copy %1 to %2"}, {2, L"%10 items"}, {3, L"%1 and %1 (%3)"},
                   {4, L"100%"},          {5, L"%2%1"},      {6, L"%app: %1"}};
    ProviderScope scope(&table);
    SetApplicationName(L"Quorvis");

    // Filling the markers one after another over the whole text would break id 5: "%2%1" with
    // {"%2", "%1"} would become "%2%2" and then "%1%1", not "%1%2".
    struct Case
    {
        int id;
        std::vector<std::wstring> args;
        const wchar_t* expected;
    } cases[] = {
        {1, {L"a.txt", L"B"}, L"Copy a.txt to B"},
        {2, {L"7"}, L"70 items"},     // "%1" also starts "%10"
        {3, {L"x"}, L"x and x (%3)"}, // markers beyond the arguments stay
        {3, {L"x", L"y", L"z"}, L"x and x (z)"},
        {4, {L"x"}, L"100%"},                // a lone "%" at the end
        {1, {L"%2", L"B"}, L"Copy %2 to B"}, // an argument's own markers are never filled
        {5, {L"%2", L"%1"}, L"%1%2"},
        {6, {L"%app"}, L"Quorvis: %app"},
        {1, {}, L"Copy %1 to %2"},
        {99, {L"x"}, L""}, // no text for the id
    };
    for (const Case& c : cases)
    {
        std::vector<Kel::String> args;
        for (const std::wstring& a : c.args)
            args.push_back(Kel::String(a));
        EXPECT_EQ(W(Kel::String(ResId(c.id), args)), c.expected) << c.id;
    }
    EXPECT_EQ(W(Kel::String(ResId(1), Kel::String(L"one"))), L"Copy one to %2");
    EXPECT_EQ(W(Kel::String(ResId(1), Kel::String(L"one"), Kel::String(L"two"))), L"Copy one to two");
    // The marker is matched as plain text, so the "%1" in "%12" is replaced and its 2 is left.
    EXPECT_EQ(W(SubstituteArgument(Kel::String(L"%1 %12 %2"), 1, Kel::String(L"a"))), L"a a2 %2");
    SetApplicationName(Kel::String());
}

TEST(ResId, ApplicationName)
{
    SetApplicationName(L"Marovant 7 Quorvis");
    EXPECT_EQ(W(ReplaceAppName(Kel::String(L"About %app"))), L"About Marovant 7 Quorvis");
    EXPECT_EQ(W(ReplaceAppName(Kel::String(L"%app and %app"))), L"Marovant 7 Quorvis and Marovant 7 Quorvis");
    EXPECT_EQ(W(ReplaceAppName(Kel::String(L"no marker"))), L"no marker");
    SetApplicationName(Kel::String());
    EXPECT_EQ(W(ReplaceAppName(Kel::String(L"[%app]"))), L"[]");
    EXPECT_TRUE(ReplaceAppName(Kel::String(L"%app")).IsEmpty());
}

// The narrow form converts the name to UTF-8 once and keeps it, so the first check fails if the
// process has already used that form under another name.
TEST(ResId, NarrowApplicationNameIsFixedAtFirstUse)
{
    SetApplicationName(L"Caf\u00e9");
    EXPECT_STREQ(ReplaceAppName(AnsiString("%app!")).c_str(), "Caf\xc3\xa9!");
    SetApplicationName(L"Other");
    EXPECT_STREQ(ReplaceAppName(AnsiString("%app!")).c_str(), "Caf\xc3\xa9!");
    EXPECT_EQ(W(ReplaceAppName(Kel::String(L"%app!"))), L"Other!");
}

TEST(ResId, DataProviderBytesReadAsText)
{
    BytesProvider provider;
    SetResIdDataProvider(&provider);
    EXPECT_EQ(GetResIdDataProvider(), &provider);
    EXPECT_EQ(W(LoadResIdText(ResId(L"greeting"), MakeResType("TEXT"))), L"gr\u00fc\u00df dich");
    EXPECT_TRUE(LoadResIdText(ResId(L"other"), MakeResType("TEXT")).IsEmpty());
    SetResIdDataProvider(nullptr);
    // The first character goes into the highest byte: T is 0x54, R is 0x52, E is 0x45.
    EXPECT_EQ(MakeResType("TREE"), 0x54524545u);
}

TEST(ResId, BundleStringsAndResourceFiles)
{
    EXPECT_EQ(W(LoadBundleString(ResId(1234))), L"1234");

    SetCurrentResourceFile(3);
    EXPECT_EQ(ResId(5).GetResourceFile(), 3);
    EXPECT_EQ(ResId(4, 5).GetResourceFile(), 4);
    EXPECT_EQ(GetCurrentResourceFile(), 3);
    // FieldsAndOrdering expects file 0 for a plain id.
    SetCurrentResourceFile(0);
}
