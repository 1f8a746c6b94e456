#include "Utils/TreeNodeFiles.h"

#include "Utils/AnsiString.h"
#include "Utils/ByteBuffer.h"
#include "Utils/ErrorReporting.h"
#include "Utils/InFileStream.h"
#include "Utils/OutFileStream.h"
#include "Utils/OutStream.h"
#include "Utils/ResId.h"
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeException.h"
#include "Utils/TreeNodeSource.h"

#include <ios>
#include <memory>
#include <string>

namespace {

const int kWindows1252 = 0;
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

void AppendText(const TreeNode& node, std::wstring& out, int depth)
{
    const std::wstring indent(depth > 0 ? static_cast<size_t>(depth) : 0, L'\t');
    out += indent;
    out.append(node.GetLabel().c_str(), node.GetLabel().GetLength());
    if (!node.GetValue().IsEmpty())
    {
        Kel::String value = node.GetValue();
        if (value.Find(kQuote) >= 0)
            value = QuoteTreeNodeValue(value);
        out += L" \"";
        out.append(value.c_str(), value.GetLength());
        out += L'"';
    }
    if (node.GetChildCount() > 0)
    {
        out += L'\n';
        out += indent;
        out += L"{\n";
        for (size_t i = 0; i < node.GetChildCount(); ++i)
            AppendText(*node.GetChildAt(i), out, depth + 1);
        out += indent;
        out += L'}';
    }
    out += L'\n';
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
    AppendText(node, text, depth);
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
    if (!text.IsEmpty())
    {
        auto found = table.find(text);
        if (found != table.end())
        {
            WriteByte(stream, kStringReference);
            WriteNumber(stream, found->second);
            return;
        }
    }
    WriteByte(stream, kStringWrittenOut);
    if (text.IsEmpty())
    {
        WriteNumber(stream, 0);
        return;
    }
    uint32_t number = static_cast<uint32_t>(table.size());
    table[text] = number;
    if (unicode)
    {
        std::string units;
        units.reserve(text.GetLength() * 2);
        for (size_t i = 0; i < text.GetLength(); ++i)
        {
            uint32_t c = static_cast<uint32_t>(text[i]);
            units += static_cast<char>((c >> 8) & 0xFF);
            units += static_cast<char>(c & 0xFF);
        }
        WriteNumber(stream, static_cast<uint32_t>(units.size()));
        stream.Write(units.data(), static_cast<int64_t>(units.size()));
        return;
    }
    // The length counts the bytes written, so the record stays whole even where
    // a character has no single Windows-1252 byte.
    AnsiString bytes(text.c_str(), kWindows1252);
    WriteNumber(stream, static_cast<uint32_t>(bytes.GetLength()));
    stream.Write(bytes.c_str(), static_cast<int64_t>(bytes.GetLength()));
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
    Kel::String text;
    WriteTreeNodeText(node, text, depth);
    if (unicode)
    {
        stream.Write(kLittleEndianMark, sizeof kLittleEndianMark);
        stream << text.c_str();
        return;
    }
    AnsiString bytes(text.c_str(), kWindows1252);
    stream << bytes.c_str();
}

Kel::String TreeNodeToText(const TreeNode& node)
{
    Kel::String text;
    WriteTreeNodeText(node, text, 0);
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
