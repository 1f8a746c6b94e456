// Whole-file reading and writing of a DiskFile. Every operation opens the file, does its
// work and closes it again.
#include "Gui/GuiServices/DiskFile.h"
#include "Utils/ByteBuffer.h"
#include "Utils/InFileStream.h"
#include "Utils/MD5.h"
#include "Utils/ResId.h"
#include "Utils/StringUtils.h"
#include "Utils/TextEncodings.h"

#include <fstream>
#include <vector>

namespace {

const int kInBinary = 12; // the stream open modes in + binary
// Both marks are U+FEFF in the two byte orders. AppendUTF16Text writes the little-endian one, and
// ReadText accepts either.
const unsigned char kLittleEndianMark[2] = {0xFF, 0xFE};
const unsigned char kBigEndianMark[2] = {0xFE, 0xFF};
const char kLineFeed = '\n';
const int kWindows1252 = 0;
const int kSystemEncoding = -1;

// The shared end of the writers: the open mode decides between replacing and appending. A count of
// 0 still opens the file, so with trunc it creates or empties it and returns true.
bool WriteWhole(const std::string& path, std::ios::openmode mode, const char* bytes, size_t count)
{
    if (path.empty())
        return false;
    std::ofstream out(path, mode);
    if (!out.is_open())
        return false;
    if (count > 0)
        out.write(bytes, static_cast<std::streamsize>(count));
    // The stream buffers its output, so a write error such as a full disk may show only at the
    // flush; testing good() before it could report success too early.
    out.flush();
    return out.good();
}

} // namespace

bool DiskFile::WriteBytes(const AnsiString& bytes) const
{
    return WriteWhole(GetSystemPath(), std::ios::out | std::ios::binary | std::ios::trunc, bytes.c_str(),
                      bytes.GetLength());
}

bool DiskFile::WriteBytes(const void* bytes, unsigned count) const
{
    // A null pointer is accepted with a count of 0, which writes an empty file.
    if (!bytes && count > 0)
        return false;
    return WriteWhole(GetSystemPath(), std::ios::out | std::ios::binary | std::ios::trunc,
                      static_cast<const char*>(bytes), count);
}

bool DiskFile::WriteUTF8(const Kel::String& text) const
{
    return WriteBytes(StringToUTF8(text));
}

bool DiskFile::WriteText(const Kel::String& text) const
{
    return WriteBytes(AnsiString(text.c_str(), kWindows1252));
}

bool DiskFile::WriteLines(const AnsiString& text) const
{
    std::vector<AnsiString> lines;
    StringUtils::SplitLines(text, lines);
    std::string out;
    for (const AnsiString& line : lines)
    {
        // Each line gets its line feed back, the last one included, so the file ends with a line
        // feed whenever there is at least one line.
        out.append(line.c_str(), line.GetLength());
        out += kLineFeed;
    }
    return WriteWhole(GetSystemPath(), std::ios::out | std::ios::trunc, out.data(), out.size());
}

bool DiskFile::AppendText(const AnsiString& text, bool addNewline) const
{
    std::string bytes(text.c_str(), text.GetLength());
    if (addNewline)
        bytes += kLineFeed;
    return WriteWhole(GetSystemPath(), std::ios::out | std::ios::app | std::ios::binary, bytes.data(), bytes.size());
}

bool DiskFile::AppendUTF16Text(const Kel::String& text, bool addNewline) const
{
    // The size must be taken before WriteWhole opens the file. GetSize gives -1 for a missing file
    // and 0 for an empty one, and in both cases the byte order mark has to come first.
    const int sizeBefore = GetSize();
    std::string bytes;
    if (sizeBefore <= 0)
        bytes.append(reinterpret_cast<const char*>(kLittleEndianMark), sizeof(kLittleEndianMark));
    std::u32string units(text.c_str(), text.c_str() + text.GetLength()); // ends at its first NUL
    if (addNewline)
        units += static_cast<char32_t>(kLineFeed);
    // The low byte goes first to match the little-endian mark: U+20AC is written as AC 20.
    for (char32_t c : units)
    {
        // Only the low 16 bits of each character are kept.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return WriteWhole(GetSystemPath(), std::ios::out | std::ios::app | std::ios::binary, bytes.data(), bytes.size());
}

bool DiskFile::WriteResource(const ResId& id) const
{
    const void* data = nullptr;
    int length = 0;
    ByteBuffer buffer;
    if (!LoadResIdData(id, MakeResType("XMLL"), data, length, buffer))
        return false;
    // The loader may hand back a pointer or fill the buffer instead; a null pointer means the
    // bytes are in the buffer, which must therefore outlive the write.
    if (!data)
        data = buffer.GetData();
    // A negative length has to stop here, because the cast to unsigned below would turn it into a
    // huge count.
    if (length < 0 || (!data && length > 0))
        return false;
    // A failed write is reported as one.
    return WriteBytes(data, static_cast<unsigned>(length));
}

namespace {

// The first size bytes of the file; false when it cannot be opened.
bool ReadSized(const std::string& path, int size, std::vector<char>& bytes)
{
    // Takes the result of GetSize directly: -1 for a missing file and 0 for an empty one both end
    // here, so the readers return empty text for either.
    if (size <= 0 || path.empty())
        return false;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), size);
    // The file may have shrunk since its size was taken; cutting to the bytes really read keeps
    // the zero padding out of the result.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return true;
}

} // namespace

AnsiString DiskFile::ReadBytes() const
{
    std::vector<char> bytes;
    if (!ReadSized(GetSystemPath(), GetSize(), bytes))
        return AnsiString();
    // The text ends at the first 0 byte.
    return AnsiString(bytes.data(), static_cast<ptrdiff_t>(bytes.size()));
}

Kel::String DiskFile::ReadUTF8Text() const
{
    // Goes through ReadBytes, so the end at the first 0 byte applies before the decoding.
    Kel::String text;
    UTF8ToString(ReadBytes(), text);
    return text;
}

// A byte order mark selects UTF-16 decoding in that order; without one, the bytes are converted
// with the system encoding.
Kel::String DiskFile::ReadText() const
{
    std::vector<char> bytes;
    if (!ReadSized(GetSystemPath(), GetSize(), bytes))
        return Kel::String();
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t count = bytes.size();
    // The count test must come first, as a one-byte file has no raw[1].
    const bool littleEndian = count >= 2 && raw[0] == kLittleEndianMark[0] && raw[1] == kLittleEndianMark[1];
    const bool bigEndian = count >= 2 && raw[0] == kBigEndianMark[0] && raw[1] == kBigEndianMark[1];
    if (littleEndian || bigEndian)
    {
        std::wstring text;
        // Starts behind the mark and needs a full pair each time, so an odd last byte is ignored:
        // with 5 bytes only the pair at 2 and 3 is read.
        for (size_t i = 2; i + 1 < count; i += 2)
        {
            // Little-endian 41 00 and big-endian 00 41 both give 0x0041, the letter A.
            const unsigned unit = littleEndian ? (raw[i] | (raw[i + 1] << 8)) : ((raw[i] << 8) | raw[i + 1]);
            if (unit == 0)
                break;
            text += static_cast<wchar_t>(unit);
        }
        return Kel::String(text);
    }
    bytes.push_back('\0'); // the text ends at the first 0 byte
    return Kel::String(bytes.data(), kSystemEncoding);
}

AnsiString DiskFile::GetMD5() const
{
    if (!IsSet())
        return AnsiString();
    InFileStream stream(GetFileSystemPath(), kInBinary);
    // An empty result means that no digest could be made; an empty file that opens still goes
    // through MD5HexOfStream.
    if (!stream.IsOpen())
        return AnsiString();
    return MD5HexOfStream(stream);
}

bool DiskFile::CanWrite() const
{
    const std::string path = GetSystemPath();
    if (path.empty())
        return false;
    // Append mode keeps existing contents intact during the test. Opening this way also creates a
    // missing file, so a successful test can leave an empty one behind.
    std::ofstream out(path, std::ios::out | std::ios::app);
    return out.is_open();
}
