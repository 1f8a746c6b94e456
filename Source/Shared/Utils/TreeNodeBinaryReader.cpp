/*
 * Rebuilds a tree by recursion from records of label, value, child count and child records. The
 * string table lasts as long as the reader, and references depend on the strings read before them,
 * so one reader takes the records of a tree in their stored order. The first error sets a flag
 * that stops further reading and is reported through IsFailed, while exceptions carry search
 * results.
 */
#include "Utils/TreeNodeBinaryReader.h"

#include "Utils/ByteBuffer.h"
#include "Utils/ErrorReporting.h"
#include "Utils/TextEncodings.h"
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeSource.h"
#include "Utils/TreeNodeTextParser.h"

#include <memory>

namespace {

const uint8_t kStringWrittenOut = 0;
const uint8_t kStringReference = 1;
const int kFindValueMode = 0;
const int kWindows1252 = 0;
const wchar_t kUnexpectedEnd[] = L"Unexpected end of file";

} // namespace

TreeNodeBinaryReader::TreeNodeBinaryReader(TreeNodeSource& source, bool unicode) :
    m_Source(source),
    m_Failed(false),
    m_Unicode(unicode)
{
}

void TreeNodeBinaryReader::ReportError(const Kel::String& message)
{
    m_Failed = true;
    DebugLog(message);
}

bool TreeNodeBinaryReader::ReadNumber(uint32_t& value)
{
    // Bytes missing at the very end stay zero.
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!m_Source.Read(bytes, sizeof bytes))
        return false;
    // The most significant byte comes first: 00 00 01 02 is 258.
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

void TreeNodeBinaryReader::ReadString(Kel::String& text)
{
    text = Kel::String();
    if (m_Failed)
        return;
    uint8_t type = 0;
    if (!m_Source.Read(&type, 1))
    {
        ReportError(kUnexpectedEnd);
        return;
    }
    if (type == kStringReference)
    {
        uint32_t number = 0;
        if (!ReadNumber(number))
        {
            ReportError(kUnexpectedEnd);
            return;
        }
        // An unknown number leaves the text empty and does not count as a failure.
        auto found = m_Table.find(number);
        if (found != m_Table.end())
            text = found->second;
        return;
    }
    if (type != kStringWrittenOut)
    {
        ReportError(Kel::String(L"Unexpected field type: ") + Kel::String::FromUInt(type));
        return;
    }
    uint32_t length = 0;
    if (!ReadNumber(length))
    {
        ReportError(kUnexpectedEnd);
        return;
    }
    if (length == 0)
        return;
    // Only the bytes that are really there are ever held, whatever the length says.
    ByteBuffer data;
    data.Clear();
    if (!m_Source.ReadIntoBuffer(data, length))
    {
        ReportError(kUnexpectedEnd);
        return;
    }
    if (m_Unicode)
        text = StringFromUTF16BE(data.GetData(), static_cast<size_t>(data.GetLength()));
    else
    {
        // The constructor below gets no length, so this zero byte marks the end.
        data.AppendByte(static_cast<char>(0));
        text = Kel::String(reinterpret_cast<const char*>(data.GetData()), kWindows1252);
    }
    // Numbers follow the order of reading, and empty strings take none: "A", "", "B" gives A = 0
    // and B = 1, as in WriteTreeNodeString.
    uint32_t number = static_cast<uint32_t>(m_Table.size());
    m_Table[number] = text;
}

void TreeNodeBinaryReader::ReadNode(TreeNode* parent, TreeNode* node, const Kel::String& searchLabel, int searchMode,
                                    int depth)
{
    // Frees a child on every early return or exception; a node without a parent stays with the
    // caller.
    std::unique_ptr<TreeNode> owned(parent ? node : nullptr);
    Kel::String label;
    ReadString(label);
    bool match = !searchLabel.IsEmpty() && label == searchLabel;
    if (m_Failed)
        return;
    Kel::String value;
    ReadString(value);
    // Tested before the failure flag, so a matching label whose value breaks off still ends the
    // search, with an empty value.
    if (match && searchMode == kFindValueMode)
        throw TreeNodeLabelFoundException(value);
    if (m_Failed)
        return;
    node->SetLabel(label);
    node->SetValue(value);
    uint32_t count = 0;
    if (!ReadNumber(count))
        ReportError(kUnexpectedEnd);
    // A node at the depth limit may exist but may not have children, which bounds the recursion.
    if (count > 0 && !m_Failed && depth >= kMaxTreeNodeDepth)
        ReportError(kTreeNodeTooDeepMessage);
    // Each child is read from the data before it is kept: a large count costs nothing
    // beyond the records actually present.
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
        ReadNode(node, new TreeNode, searchLabel, searchMode, depth + 1);
    // Thrown only after the children are read, so the node carries its sub-tree; a match further
    // down is thrown first.
    if (match)
    {
        owned.release();
        throw TreeNodeSubTreeFoundException(node);
    }
    if (parent)
        parent->AddChild(owned.release());
}
