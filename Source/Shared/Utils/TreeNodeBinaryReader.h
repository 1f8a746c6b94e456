// Reads the binary form of a tree: node records of label, value, child count and
// children, with repeated strings given as numbers into a table built while reading.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>
#include <map>

class TreeNode;
class TreeNodeSource;

class TreeNodeBinaryReader
{
public:
    // unicode: version 2 (16-bit units); else version 1 (Windows-1252 bytes).
    TreeNodeBinaryReader(TreeNodeSource& source, bool unicode);

    // One string field into the text; on failure the text stays empty.
    void ReadString(Kel::String& text);
    // One node record into the node (made empty by the caller) and its sub-tree. With a
    // parent the node belongs to the read and joins the parent after its children.
    // The search label and mode work as in the text parser.
    void ReadNode(TreeNode* parent, TreeNode* node, const Kel::String& searchLabel, int searchMode, int depth = 0);

    bool IsFailed() const { return m_Failed; }

private:
    bool ReadNumber(uint32_t& value);
    void ReportError(const Kel::String& message);

    TreeNodeSource& m_Source;
    bool m_Failed;
    bool m_Unicode;
    std::map<uint32_t, Kel::String> m_Table;
};
