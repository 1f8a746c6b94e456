/*
 * Checks how file contents pass between bytes on disk and texts in memory: decoding by byte order
 * mark, the encodings used for writing, line ends, appending, digests and resources. Most tests
 * write through one route and read through another, comparing raw bytes from TestSupport with the
 * result of DiskFile, so that an error made alike in both directions would still show. Several
 * tests reuse one path, and each later expectation depends on the writes before it.
 */
#include "DiskTestSupport.h"
#include "Utils/ByteBuffer.h"
#include "Utils/ResId.h"

#include <gtest/gtest.h>

using namespace DiskTest;

namespace {
// Takes a std::string rather than a C string so that zero bytes reach the file.
DiskFile FileWith(const std::string& name, const std::string& bytes)
{
    TestSupport::WriteFile(Tmp() + "/" + name, bytes);
    return DiskFile(W(Tmp() + "/" + name));
}
} // namespace

TEST(DiskContents, ReadTextWithAndWithoutByteOrderMarks)
{
    struct Case
    {
        const char* bytes;
        // The length is given because the UTF-16 cases contain zero bytes, where a C string would
        // end.
        size_t count;
        const wchar_t* text;
    };
    // Some literals are split after \xFE because a following A would be read as another hex digit.
    // In the five-byte case the mark takes two bytes and A two, so the lone last byte is dropped.
    // A zero character ends the text, and the surrogate pair D83D DE00 stays two units.
    const Case cases[] = {
        {"\xFF\xFE"
         "A\0B\0",
         6, L"AB"},
        {"\xFE\xFF\0A\0B", 6, L"AB"},
        {"\xFF\xFE"
         "A\0B",
         5, L"A"},
        {"\xFF\xFE"
         "A\0\0\0B\0",
         8, L"A"},
        {"\xFF\xFE\x3D\xD8\x00\xDE", 6, L"\xD83D\xDE00"},
        {"caf\xC3\xA9", 5, L"caf\u00e9"},
        {"ab\0cd", 5, L"ab"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const DiskFile file = FileWith("t" + std::to_string(index++), std::string(c.bytes, c.count));
        // The index has already moved on, so a failure on file t0 prints 1.
        EXPECT_TRUE(file.ReadText() == Kel::String(c.text)) << index;
    }
    EXPECT_TRUE(FileWith("empty", "").ReadText().IsEmpty());
    EXPECT_TRUE(DiskFile(W(Tmp() + "/missing")).ReadText().IsEmpty());
    EXPECT_TRUE(DiskFile(W(Tmp() + "/missing")).ReadBytes().IsEmpty());
}

TEST(DiskContents, BytesAndUTF8)
{
    const DiskFile file(W(Tmp() + "/bytes"));
    EXPECT_TRUE(file.WriteBytes(AnsiString("hello")));
    EXPECT_EQ(std::string(file.ReadBytes().c_str()), "hello");
    EXPECT_TRUE(file.WriteBytes("ab\0cd", 5));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/bytes"), std::string("ab\0cd", 5));
    // All five bytes are on disk, but building a std::string from c_str() stops at the zero byte,
    // so only ab is compared.
    EXPECT_EQ(std::string(file.ReadBytes().c_str()), "ab");

    EXPECT_TRUE(file.WriteUTF8(Kel::String(L"\u00e9\U0001F600")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/bytes"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(file.WriteUTF8(Kel::String(L"\u00e9\u4e00")));
    EXPECT_TRUE(file.ReadUTF8Text() == Kel::String(L"\u00e9\u4e00"));

    EXPECT_TRUE(file.WriteText(Kel::String(L"\u00e9\u20ac\u4e00")));
    // The bytes match Windows-1252, where é is E9 and the euro sign 80; the Chinese character has
    // no code there and becomes a question mark.
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/bytes"), "\xE9\x80?");

    EXPECT_FALSE(DiskFile(W(Tmp() + "/no/such/folder/f")).WriteBytes(AnsiString("x")));
    EXPECT_FALSE(DiskFile().WriteUTF8(L"x"));
}

TEST(DiskContents, LinesAndAppending)
{
    const DiskFile file(W(Tmp() + "/lines"));
    EXPECT_TRUE(file.WriteLines(AnsiString("a\r\nb\nc")));
    // CRLF becomes LF and a line end is added after the last line. It is added even when the text
    // already ends with one, so "a\n" gives two.
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/lines"), "a\nb\nc\n");
    EXPECT_TRUE(file.WriteLines(AnsiString("a\n")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/lines"), "a\n\n");
    // With true a line end follows the text, which is why y starts on its own line.
    EXPECT_TRUE(file.AppendText(AnsiString("x"), true));
    EXPECT_TRUE(file.AppendText(AnsiString("y"), false));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/lines"), "a\n\nx\ny");

    const DiskFile utf16(W(Tmp() + "/utf16"));
    EXPECT_TRUE(utf16.AppendUTF16Text(L"A", true));
    EXPECT_TRUE(utf16.AppendUTF16Text(L"B", false));
    // The byte order mark is written only when the file is begun: 2 bytes for it and 2 each for A,
    // the line end and B make 8.
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/utf16"), std::string("\xFF\xFE"
                                                                   "A\0\n\0B\0",
                                                                   8));
    EXPECT_TRUE(utf16.ReadText() == Kel::String(L"A\nB"));
}

TEST(DiskContents, CanWriteAndDigest)
{
    const DiskFile fresh(W(Tmp() + "/fresh"));
    // Asking whether a missing file can be written creates it, leaving an empty file behind.
    EXPECT_TRUE(fresh.CanWrite());
    EXPECT_TRUE(fresh.Exists());
    EXPECT_EQ(fresh.GetSize(), 0);
    EXPECT_FALSE(DiskFile(W(Tmp() + "/no/such/f")).CanWrite());

    EXPECT_EQ(std::string(fresh.GetMD5().c_str()), "d41d8cd98f00b204e9800998ecf8427e");
    const DiskFile text = FileWith("abc", "abc");
    EXPECT_EQ(std::string(text.GetMD5().c_str()), "900150983cd24fb0d6963f7d28e17f72");
    // An empty file has a digest, that of zero bytes, whereas a missing one gives an empty text,
    // so the two can be told apart.
    EXPECT_TRUE(DiskFile(W(Tmp() + "/missing")).GetMD5().IsEmpty());
}

namespace {
// Serves one resource of type "XMLL" named "form".
class OneResource : public ResIdDataProvider
{
public:
    bool GetData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer&) override
    {
        if (type != MakeResType("XMLL") || !(id.GetName() == Kel::String(L"form")))
            return false;
        // Static, so the pointer handed out stays valid after the return and the buffer parameter
        // is not needed. The length leaves out the terminating zero: 8 - 1 = 7 bytes.
        static const char kForm[] = "<form/>";
        data = kForm;
        length = sizeof(kForm) - 1;
        return true;
    }
};
} // namespace

TEST(DiskContents, WriteResource)
{
    const DiskFile file(W(Tmp() + "/form.xml"));
    EXPECT_FALSE(file.WriteResource(ResId(Kel::String(L"form"))));
    OneResource provider;
    SetResIdDataProvider(&provider);
    EXPECT_TRUE(file.WriteResource(ResId(Kel::String(L"form"))));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/form.xml"), "<form/>");
    EXPECT_FALSE(file.WriteResource(ResId(Kel::String(L"other"))));
    EXPECT_FALSE(DiskFile(W(Tmp() + "/no/such/f")).WriteResource(ResId(Kel::String(L"form"))));
    // The provider is a local object, so it must be unregistered before it goes out of scope, or
    // the next lookup would use a dead pointer. The checks above are EXPECT, not ASSERT, so a
    // failing one still reaches this line.
    SetResIdDataProvider(nullptr);
}
