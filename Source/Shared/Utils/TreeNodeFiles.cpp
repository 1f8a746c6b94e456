#include "Utils/TreeNodeFiles.h"

#include "Utils/AnsiString.h"
#include "Utils/ByteBuffer.h"
#include "Utils/ErrorReporting.h"
#include "Utils/InFileStream.h"
#include "Utils/OutFileStream.h"
#include "Utils/OutStream.h"
#include "Utils/ResId.h"
#include "Utils/TextEncodings.h"
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeException.h"
#include "Utils/TreeNodeSource.h"
#include "Utils/TreeNodeTextTokenizer.h"

#include <ios>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

const int kUtf8PathEncoding = -1;
const int kReadOpenMode = static_cast<int>(std::ios_base::in | std::ios_base::binary);
const int kWriteOpenMode = static_cast<int>(std::ios_base::out | std::ios_base::binary);
const uint8_t kStringWrittenOut = 0;
const uint8_t kStringReference = 1;
const uint8_t kBinaryMark = 0;
const uint8_t kBinaryVersion1 = 1;
const uint8_t kBinaryVersion2 = 2;
const unsigned char kLittleEndianMark[2] = {0xFF, 0xFE};
const wchar_t kQuote = L'"';
const ResType kTreeResourceType = MakeResType("TREE");

// What a text form can hold: 8-bit Windows-1252 bytes, 16-bit units (with surrogate
// pairs) or the 32-bit characters of a text.
enum class TextForm
{
    BYTES_1252,
    UNITS_16,
    CHARS_32
};

const char32_t kUnstorable = U'?';
const char32_t kLabelStandIn = U'_';
const char32_t kFirstSymbolFontChar = 0xF000;
const char32_t kLastSymbolFontChar = 0xF0FF;
const char32_t kByteOrderMark = 0xFEFF;
const char32_t kSwappedByteOrderMark = 0xFFFE;
const uint32_t kLow16Bits = 0xFFFF;
const int kByteValues = 256;

// The byte of each character that Windows-1252 holds.
const std::unordered_map<char32_t, uint8_t>& Windows1252Bytes()
{
    static const std::unordered_map<char32_t, uint8_t> bytes = [] {
        std::unordered_map<char32_t, uint8_t> map;
        for (int b = 1; b < kByteValues; ++b)
        {
            const wchar_t c = TreeNodeWindows1252Char(static_cast<uint8_t>(b));
            if (c != 0)
                map.emplace(static_cast<char32_t>(c), static_cast<uint8_t>(b));
        }
        return map;
    }();
    return bytes;
}

// The character the 8-bit form reads back for c: c itself when Windows-1252 holds it;
// for a symbol-font character (U+F000..U+F0FF, written as its low byte) the character
// of that byte, 0 when the byte reads as none; '?' for everything else.
char32_t Windows1252ReadBack(char32_t c)
{
    if (c >= kFirstSymbolFontChar && c <= kLastSymbolFontChar)
        return static_cast<char32_t>(TreeNodeWindows1252Char(static_cast<uint8_t>(c & 0xFF)));
    return Windows1252Bytes().count(c) != 0 ? c : kUnstorable;
}

uint8_t Windows1252Byte(char32_t c)
{
    const auto found = Windows1252Bytes().find(c);
    return found != Windows1252Bytes().end() ? found->second : static_cast<uint8_t>(kUnstorable);
}

// The character the reader of the form takes back for c, so that no character of a
// label or a value ever reads as syntax: a label keeps only name characters ('_' for
// the others); a value keeps every character but one that would come back as a
// quote it is not (it would end the value) or as nothing (a zero byte ends the text).
// What the form cannot hold at all becomes '?'.
char32_t StoredChar(char32_t c, TextForm form, bool label)
{
    const char32_t kept = form == TextForm::BYTES_1252 ? Windows1252ReadBack(c) : c;
    if (label)
        return IsTreeNodeNameChar(static_cast<int>(kept)) ? kept : kLabelStandIn;
    if (kept == 0 || (kept == U'"' && c != U'"'))
        return kUnstorable;
    return kept;
}

void AppendStored(std::wstring& out, const Kel::String& text, TextForm form, bool label)
{
    for (size_t i = 0; i < text.GetLength();)
    {
        const char32_t c = StoredChar(NextCodePoint(text.c_str(), text.GetLength(), i, kUnstorable), form, label);
        out += static_cast<wchar_t>(c);
        if (c == U'"')
            out += L'"'; // a quote of the value, doubled
    }
}

// A child whose label is empty starts with its value, written even when empty: a
// sub-list or a value that opened it would belong to the node before it, and a child
// with nothing at all would be lost. So the child before one that starts with a value
// writes its own (empty) value too, unless a sub-list ends it.
bool StartsWithValue(const TreeNode& child)
{
    return child.GetLabel().IsEmpty();
}

void AppendText(const TreeNode& node, std::wstring& out, int depth, TextForm form, bool isChild, bool beforeValueStart)
{
    const std::wstring indent(depth > 0 ? static_cast<size_t>(depth) : 0, L'\t');
    out += indent;
    AppendStored(out, node.GetLabel(), form, true);
    const bool hasChildren = node.GetChildCount() > 0;
    if (!node.GetValue().IsEmpty() || (isChild && StartsWithValue(node)) || (beforeValueStart && !hasChildren))
    {
        out += L" \"";
        AppendStored(out, node.GetValue(), form, false);
        out += L'"';
    }
    if (hasChildren)
    {
        out += L'\n';
        out += indent;
        out += L"{\n";
        for (size_t i = 0; i < node.GetChildCount(); ++i)
        {
            const TreeNode* next = node.GetChildAt(i + 1);
            AppendText(*node.GetChildAt(i), out, depth + 1, form, true, next != nullptr && StartsWithValue(*next));
        }
        out += indent;
        out += L'}';
    }
    out += L'\n';
}

// A text whose first two bytes would be taken for a byte-order mark gets a line end
// in front, which the reader passes over.
bool LooksLikeByteOrderMark(uint32_t first)
{
    return (first & kLow16Bits) == kByteOrderMark || (first & kLow16Bits) == kSwappedByteOrderMark;
}

void WriteNumber(OutStream& stream, uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    stream.Write(bytes, sizeof bytes);
}

void WriteByte(OutStream& stream, uint8_t value)
{
    stream.Write(&value, 1);
}

void LogOpenFailure(const Kel::String& path)
{
    TreeNodeException(Kel::String(L"Could not open configuration file ") + path).Log(__FILE__, __LINE__);
}

} // namespace

void WriteTreeNodeText(const TreeNode& node, Kel::String& out, int depth)
{
    std::wstring text;
    AppendText(node, text, depth, TextForm::CHARS_32, false, false);
    out += Kel::String(text);
}

Kel::String QuoteTreeNodeValue(const Kel::String& value)
{
    std::wstring out;
    for (size_t i = 0; i < value.GetLength(); ++i)
    {
        out += value[i];
        if (value[i] == kQuote)
            out += kQuote;
    }
    return Kel::String(out);
}

void WriteTreeNodeString(OutStream& stream, TreeNodeStringTable& table, const Kel::String& text, bool unicode)
{
    if (text.IsEmpty())
    {
        WriteByte(stream, kStringWrittenOut);
        WriteNumber(stream, 0);
        return;
    }
    std::string bytes;
    if (unicode)
    {
        unsigned int count = 0;
        std::unique_ptr<unsigned char[]> units(StringToUTF16BE(text, count));
        bytes.assign(reinterpret_cast<const char*>(units.get()), count);
    }
    else
    {
        // One byte per character. A character that would read back as nothing (a zero
        // byte ends the text, a byte without a character empties it) is written as '?'.
        for (size_t i = 0; i < text.GetLength();)
        {
            char32_t kept = Windows1252ReadBack(NextCodePoint(text.c_str(), text.GetLength(), i, kUnstorable));
            bytes += static_cast<char>(Windows1252Byte(kept != 0 ? kept : kUnstorable));
        }
    }
    // A reference reads back exactly the bytes it refers to, so only equal bytes share.
    auto found = table.find(bytes);
    if (found != table.end())
    {
        WriteByte(stream, kStringReference);
        WriteNumber(stream, found->second);
        return;
    }
    const uint32_t number = static_cast<uint32_t>(table.size());
    table.emplace(bytes, number);
    WriteByte(stream, kStringWrittenOut);
    WriteNumber(stream, static_cast<uint32_t>(bytes.size()));
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void WriteTreeNodeBinary(const TreeNode& node, OutStream& stream, TreeNodeStringTable& table, bool unicode)
{
    WriteTreeNodeString(stream, table, node.GetLabel(), unicode);
    WriteTreeNodeString(stream, table, node.GetValue(), unicode);
    WriteNumber(stream, static_cast<uint32_t>(node.GetChildCount()));
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        WriteTreeNodeBinary(*node.GetChildAt(i), stream, table, unicode);
}

LoadedTreeNode* ReadTreeNodeFromMemory(const void* bytes, int32_t size)
{
    TreeNodeSource source(bytes, size);
    return TreeNodeReader::Read(source, Kel::String(), kTreeNodeFindValue);
}

LoadedTreeNode* ReadTreeNodeFromStream(InStream& stream)
{
    TreeNodeSource source(&stream);
    return TreeNodeReader::Read(source, Kel::String(), kTreeNodeFindValue);
}

LoadedTreeNode* ReadTreeNodeFromText(const Kel::String& text)
{
    TreeNodeSource source(text);
    return TreeNodeReader::Read(source, Kel::String(), kTreeNodeFindValue);
}

LoadedTreeNode* ReadTreeNodeFromResource(const ResId& id)
{
    ByteBuffer buffer;
    const void* data = nullptr;
    int length = 0;
    if (!LoadResIdData(id, kTreeResourceType, data, length, buffer))
        return nullptr;
    if (data && length > 0)
        return ReadTreeNodeFromMemory(data, length);
    // The provider may have put the bytes into the buffer instead.
    int32_t held = buffer.GetLength();
    if (length > 0 && length < held)
        held = length;
    if (held <= 0)
        return nullptr;
    return ReadTreeNodeFromMemory(buffer.GetData(), held);
}

LoadedTreeNode* LoadTreeNodeFile(const Kel::String& path, const Kel::String& searchLabel, int searchMode)
{
    InFileStream stream(path, kReadOpenMode, kUtf8PathEncoding);
    if (!stream.IsGood())
    {
        LogOpenFailure(path);
        return nullptr;
    }
    TreeNodeSource source(&stream, path);
    LoadedTreeNode* tree = TreeNodeReader::Read(source, searchLabel, searchMode);
    if (!tree)
        LogOpenFailure(path);
    return tree;
}

TreeNode* FindSubTreeInFile(const Kel::String& path, const Kel::String& label)
{
    try
    {
        delete LoadTreeNodeFile(path, label, kTreeNodeFindSubTree);
    }
    catch (TreeNodeSubTreeFoundException& found)
    {
        return found.node;
    }
    return nullptr;
}

Kel::String FindLabelValueInFile(const Kel::String& path, const Kel::String& label)
{
    try
    {
        delete LoadTreeNodeFile(path, label, kTreeNodeFindValue);
    }
    catch (TreeNodeLabelFoundException& found)
    {
        return found.value;
    }
    return Kel::String();
}

void WriteTreeNode(const TreeNode& node, OutStream& stream, int depth, bool binary, bool unicode)
{
    if (binary)
    {
        WriteByte(stream, kBinaryMark);
        WriteByte(stream, unicode ? kBinaryVersion2 : kBinaryVersion1);
        TreeNodeStringTable table;
        WriteTreeNodeBinary(node, stream, table, unicode);
        return;
    }
    std::wstring text;
    std::string bytes;
    if (unicode)
    {
        AppendText(node, text, depth, TextForm::UNITS_16, false, false);
        unsigned int count = 0;
        std::unique_ptr<unsigned char[]> units(StringToUTF16BE(Kel::String(text), count));
        bytes.assign(reinterpret_cast<const char*>(kLittleEndianMark), sizeof kLittleEndianMark);
        for (unsigned int i = 0; i + 1 < count; i += 2)
        {
            bytes += static_cast<char>(units[i + 1]);
            bytes += static_cast<char>(units[i]);
        }
    }
    else
    {
        AppendText(node, text, depth, TextForm::BYTES_1252, false, false);
        for (wchar_t c : text)
            bytes += static_cast<char>(Windows1252Byte(static_cast<char32_t>(c)));
        if (bytes.size() >= 2 && LooksLikeByteOrderMark((uint8_t(bytes[1]) << 8) | uint8_t(bytes[0])))
            bytes.insert(bytes.begin(), '\n');
    }
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

Kel::String TreeNodeToText(const TreeNode& node)
{
    Kel::String text;
    WriteTreeNodeText(node, text, 0);
    if (!text.IsEmpty() && LooksLikeByteOrderMark(static_cast<uint32_t>(text[0])))
        text = Kel::String(L"\n") + text;
    return text;
}

bool SaveTreeNodeFile(const TreeNode& node, const Kel::String& path, bool binary, bool unicode, bool quiet)
{
    const Kel::String message = Kel::String(L"Could not write configuration file ") + path;
    OutFileStream stream(path, kWriteOpenMode);
    if (!stream.IsGood())
    {
        if (!quiet)
            DebugLog(message);
        return false;
    }
    WriteTreeNode(node, stream, 0, binary, unicode);
    // A write that fails may show only when the file is closed.
    stream.Close();
    if (!stream.IsGood())
    {
        if (!quiet)
            DebugLog(message);
        return false;
    }
    return true;
}
