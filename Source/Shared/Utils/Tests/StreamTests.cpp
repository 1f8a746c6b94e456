/*
 * Tests the file streams, the wrappers around standard streams, the growth and copying of
 * ByteBuffer, and the writer to standard error. Files are written with the standard library and
 * read through the stream under test, or the other way round, so each direction is checked against
 * independent code. Expected contents are compared byte for byte, which is why the helpers open
 * files in binary mode. The file tests work in the directory named by TMPDIR, which must be set.
 */
#include "Utils/ByteBuffer.h"
#include "Utils/CInStream.h"
#include "Utils/COutStream.h"
#include "Utils/InFileStream.h"
#include "Utils/OutFileStream.h"
#include "Utils/StandardErrorWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string TempPath(const std::string& name)
{
    return std::string(std::getenv("TMPDIR")) + "/" + name;
}

// Widens byte by byte, which is right for ASCII alone; a name with an accent is therefore added as
// a wide literal.
Kel::String Wide(const std::string& ascii)
{
    return Kel::String(std::wstring(ascii.begin(), ascii.end()));
}

// The stream closes on return, so the bytes are in the file before a test opens it for reading.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(InFileStreamTest, EmptyPathOrMissingFileReadsNothing)
{
    InFileStream empty(Kel::String(), InFileStream::kDefaultOpenMode);
    EXPECT_FALSE(empty.IsGood());
    EXPECT_TRUE(empty.IsEof());
    EXPECT_TRUE(empty.IsBad());
    EXPECT_FALSE(empty.IsOpen());
    // A failed read must leave the caller's variable untouched, so it starts with a value that can
    // be recognised.
    char c = 'z';
    empty >> c;
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(empty.Get(), EOF);
    InFileStream null(static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(null.IsGood());

    InFileStream missing(Wide(TempPath("missing.txt")));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.IsGood());
}

TEST(InFileStreamTest, CharactersIncludeSpacesAndLinesKeepCarriageReturns)
{
    // The file is created under the UTF-8 bytes of its name and opened below through U+00E9, which
    // checks the conversion of wide paths.
    const std::string path = TempPath("caf\xC3\xA9.txt");
    WriteFile(path, "a b\r\nsecond\nlast");
    InFileStream chars(Kel::String(L"") + Wide(std::getenv("TMPDIR")) + Kel::String(L"/caf\u00e9.txt"));
    ASSERT_TRUE(chars.IsOpen());
    char a = 0, space = 0, b = 0;
    // Unlike std::istream by default, >> into a char does not skip spaces here.
    chars >> a >> space >> b;
    EXPECT_EQ(std::string() + a + space + b, "a b");
    EXPECT_EQ(chars.Peek(), '\r');
    // Peek does not consume: after "a b" the position is still 3.
    EXPECT_EQ(chars.Tell(), 3);

    InFileStream lines(Wide(std::getenv("TMPDIR")) + Kel::String(L"/caf\u00e9.txt"));
    AnsiString line;
    std::vector<std::string> read;
    // ReadLine returns the stream. The unfinished last line reaches end of file, so the loop stops
    // without storing it, and its text is left in line for the check below.
    while (lines.ReadLine(line).IsGood())
        read.push_back(line.c_str());
    EXPECT_EQ(read, (std::vector<std::string>{"a b\r", "second"}));
    EXPECT_STREQ(line.c_str(), "last"); // the last line without a line end, then end of file
    EXPECT_TRUE(lines.IsEof());
    lines.ReadLine(line);
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(lines.IsGood());
}

TEST(InFileStreamTest, ReadLineStopsAtNulAndReadsNumbers)
{
    const std::string path = TempPath("nul.txt");
    // The length of 11 is given because the literal has a NUL in it; without it the content would
    // end after "ab".
    WriteFile(path, std::string("ab\0cd\n300 x", 11));
    InFileStream stream(Wide(path));
    AnsiString line;
    stream.ReadLine(line);
    EXPECT_STREQ(line.c_str(), "ab");
    unsigned long value = 0;
    // Reading the number works because ReadLine consumed everything up to the line feed, including
    // the "cd" behind the NUL.
    stream >> value;
    EXPECT_EQ(value, 300u);
    char buffer[8] = {};
    // Only " x" is left, so the request for 8 bytes gives 2 and sets end of file. Clear resets
    // that state before the seek to the last byte.
    stream.Read(buffer, 8);
    EXPECT_EQ(stream.GetLastReadCount(), 2);
    EXPECT_TRUE(stream.IsEof());
    stream.Clear();
    EXPECT_TRUE(stream.IsGood());
    stream.SeekFrom(-1, std::ios_base::end);
    char last = 0;
    stream.GetChar(last);
    EXPECT_EQ(last, 'x');
}

TEST(OutFileStreamTest, WritesTextNumbersAndWideCharacters)
{
    const std::string path = TempPath("out.bin");
    // Wide characters are their low 16 bits in host (little-endian) order.
    const std::string expected = std::string("A\0B\0", 4) + "|300 -3 -4 5 -6 7 -8 9 1.5s\xFF#";
    {
        OutFileStream out(Wide(path), 16 | 32 | 4);
        ASSERT_TRUE(out.IsOpen());
        // A null wide text adds nothing, and both signed and unsigned char go out as one raw byte,
        // not as a number.
        out << L"AB" << static_cast<const wchar_t*>(nullptr) << "|" << static_cast<unsigned short>(300) << ' '
            << static_cast<short>(-3) << ' ' << -4 << ' ' << 5u << ' ' << -6LL << ' ' << 7ULL << ' ' << -8L << ' '
            << 9UL << ' ' << 1.5f << static_cast<signed char>('s') << static_cast<unsigned char>(0xFF);
        out.Write("#", 1);
        EXPECT_EQ(out.Tell(), static_cast<int64_t>(expected.size()));
        out.Flush();
        EXPECT_TRUE(out.IsGood());
    }
    // The block above has ended, so the stream is destroyed and its output is complete before the
    // file is read back.
    EXPECT_EQ(ReadFile(path), expected);

    OutFileStream none;
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.IsGood());
    // Writing to a stream that was never opened is ignored, and an empty path leaves it closed.
    none << "ignored";
    none.Open(Kel::String(), 16);
    EXPECT_FALSE(none.IsOpen());
}

TEST(OutFileStreamTest, AppendsAndReopens)
{
    const std::string path = TempPath("log.txt");
    OutFileStream out;
    out.Open(Wide(path), 16 | 32);
    out << "one\n";
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    // The same object is opened again after Close; with this mode the first line must survive and
    // the second go behind it.
    out.Open(Wide(path), 16 | 1);
    out << "two\n";
    out.Close();
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
}

TEST(CStreamTest, WrapsStandardStreams)
{
    std::istringstream in("xyz");
    CInStream stream(&in);
    EXPECT_EQ(stream.GetIStream(), &in);
    EXPECT_EQ(stream.Get(), 'x');
    // Positions count from 0, so 2 skips the 'y' and gives 'z'.
    stream.SeekTo(2);
    EXPECT_EQ(stream.Get(), 'z');
    EXPECT_EQ(stream.Get(), EOF);
    EXPECT_TRUE(stream.IsEof());

    std::ostringstream out;
    COutStream writer(&out);
    writer << 42 << "!";
    EXPECT_EQ(out.str(), "42!");
    EXPECT_EQ(writer.GetOStream(), &out);

    CInStream none;
    EXPECT_TRUE(none.IsEof());
    EXPECT_FALSE(none.IsGood());
    EXPECT_EQ(none.Tell(), -1);
}

TEST(ByteBufferTest, GrowsByDoublingAndFromZero)
{
    // The capacity starts at 1000 and doubles until the data fits: 1001 bytes need 2000, and 5000
    // bytes go through 2000 and 4000 to 8000.
    ByteBuffer buffer;
    EXPECT_EQ(buffer.GetCapacity(), 1000);
    std::vector<uint8_t> bytes(5000, 'b');
    buffer.Append(bytes.data(), 1001);
    EXPECT_EQ(buffer.GetCapacity(), 2000);
    ByteBuffer big;
    big.Append(bytes.data(), 5000);
    EXPECT_EQ(big.GetCapacity(), 8000);
    EXPECT_EQ(big.GetLength(), 5000);

    // Doubling 0 would never grow, so an empty capacity needs its own first step; the test asks
    // just for enough room, not for an exact size.
    ByteBuffer empty(nullptr, 0);
    EXPECT_EQ(empty.GetCapacity(), 0);
    empty.AppendByte('x');
    empty.AppendByte(static_cast<unsigned char>(0xFF));
    EXPECT_EQ(empty.GetLength(), 2);
    EXPECT_GE(empty.GetCapacity(), 2);
    EXPECT_EQ(empty.GetAt(1), 0xFF);

    // Appending a buffer's own bytes survives the move to a larger array.
    ByteBuffer self(bytes.data(), 10);
    self.Append(self.GetData(), 10);
    EXPECT_EQ(self.GetLength(), 20);
    EXPECT_EQ(self.GetAt(19), 'b');
}

TEST(ByteBufferTest, SizesBeyond32BitsAreRefused)
{
    ByteBuffer buffer;
    const char byte = 'x';
    buffer.Append(&byte, 1);
    // 1 + INT32_MAX does not fit in 32 bits. The refusal has to come before any copying, since the
    // source has a single byte, and the old content must stay.
    EXPECT_THROW(buffer.Append(&byte, INT32_MAX), std::length_error);
    EXPECT_EQ(buffer.GetLength(), 1);
}

TEST(ByteBufferTest, CopyOutFindRangesAndCopies)
{
    ByteBuffer buffer;
    buffer.AppendText("ab\ncd");
    EXPECT_EQ(buffer.FindLastLineFeed(), 2);
    buffer.AppendText("\n");
    EXPECT_EQ(buffer.FindLastLineFeed(), buffer.GetLength() - 1);
    ByteBuffer noFeed;
    noFeed.AppendText("xyz");
    EXPECT_EQ(noFeed.FindLastLineFeed(), -1);

    char out[10] = {};
    // The second argument is the start and the third the most to copy. The buffer holds
    // "ab\ncd\n", so a start at its length of 6 gives 0, and a start at 3 gives the remaining 3
    // bytes.
    EXPECT_EQ(buffer.CopyOut(out, buffer.GetLength(), 5), 0);
    EXPECT_EQ(buffer.CopyOut(out, 3, 100), 3);
    EXPECT_EQ(std::string(out, 3), "cd\n");

    ByteBuffer target;
    EXPECT_EQ(target.AppendRange(buffer, 1, 2), 2);
    EXPECT_EQ(target.AppendRange(buffer, 4, 50), 2);
    EXPECT_EQ(target.AppendRange(buffer, 6, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), target.GetLength()), "b\nd\n");

    ByteBuffer copy(buffer);
    EXPECT_EQ(copy.GetCapacity(), buffer.GetCapacity());
    copy.Append(noFeed);
    EXPECT_EQ(copy.GetLength(), buffer.GetLength() + 3);
    buffer.Clear();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 1000);
}

TEST(ByteBufferTest, StreamsAreReadWholeOrInPieces)
{
    const std::string path = TempPath("5000.bin");
    // The pattern repeats every 251 bytes, which does not divide 4096, so a piece that is repeated
    // or misplaced changes the content.
    std::string content(5000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    WriteFile(path, content);

    InFileStream stream(Wide(path));
    ByteBuffer pieces;
    EXPECT_TRUE(pieces.AppendFromStream(stream, 10000)); // 4096, 904, then end of file
    EXPECT_EQ(pieces.GetLength(), 5000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pieces.GetData()), 5000), content);

    InFileStream again(Wide(path));
    ByteBuffer partial;
    // False means the limit was met before the end of the stream: 4097 of 5000 bytes are taken and
    // 903 remain.
    EXPECT_FALSE(partial.AppendFromStream(again, 4097));
    EXPECT_EQ(partial.GetLength(), 4097);

    // From the middle, and after reading to the end: always the whole stream.
    InFileStream middle(Wide(path));
    char skip[2500];
    middle.Read(skip, sizeof skip);
    ByteBuffer whole;
    whole.AppendText("<");
    whole.AppendStream(middle);
    EXPECT_EQ(whole.GetLength(), 5001);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.GetData()) + 1, 5000), content);
    whole.AppendStream(middle);
    EXPECT_EQ(whole.GetLength(), 10001);
}

TEST(StandardErrorWriterTest, WideTextGoesOutAsUTF8)
{
    const std::string path = TempPath("stderr.txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Keeps a duplicate of the real standard error so that it can be put back once the text has
    // gone to the file. The check of f comes first, so a failed open returns with nothing
    // redirected.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(f), STDERR_FILENO);
    WriteToStandardError(Kel::String(L"\u00e9\u20ac "));
    WriteToStandardError(AnsiString("narrow "));
    WriteToStandardError(static_cast<const char*>(nullptr));
    WriteToStandardError("end\n");
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(f);
    EXPECT_EQ(ReadFile(path), "\xC3\xA9\xE2\x82\xAC narrow end\n");
}
