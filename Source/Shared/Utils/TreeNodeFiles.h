// Reading and writing trees in their stored forms: the brace-structured text form
// (8-bit Windows-1252 or 16-bit with FF FE), and the binary form with its string
// table (version 1: Windows-1252 bytes, version 2: 16-bit units). Trees come from
// memory, streams, texts, "TREE" resources and files; failures go to the debug log.
#pragma once

#include "Utils/KelString.h"
#include "Utils/TreeNodeReader.h"

#include <cstdint>
#include <map>
#include <string>

class InStream;
class OutStream;
class ResId;
class TreeNode;

// Text form

// Appends the text form of the node at the given depth (tabs of indentation).
void WriteTreeNodeText(const TreeNode& node, Kel::String& out, int depth);
// The value with every double quote doubled.
Kel::String QuoteTreeNodeValue(const Kel::String& value);

// Binary form

// Numbers of the strings written out so far, keyed by their stored bytes, for the
// references of later strings stored the same.
typedef std::map<std::string, uint32_t> TreeNodeStringTable;
void WriteTreeNodeString(OutStream& stream, TreeNodeStringTable& table, const Kel::String& text, bool unicode);
// One node record with its sub-tree (no header).
void WriteTreeNodeBinary(const TreeNode& node, OutStream& stream, TreeNodeStringTable& table, bool unicode);

// Reading (each result is the caller's, null on failure)

// The entry for data held in memory: bytes and their count.
LoadedTreeNode* ReadTreeNodeFromMemory(const void* bytes, int32_t size);
LoadedTreeNode* ReadTreeNodeFromStream(InStream& stream);
LoadedTreeNode* ReadTreeNodeFromText(const Kel::String& text);
// The resource of type "TREE"; null, and nothing logged, when there is none.
LoadedTreeNode* ReadTreeNodeFromResource(const ResId& id);
// The file (path in UTF-8 on disk); search label and mode as TreeNodeReader::Read.
LoadedTreeNode* LoadTreeNodeFile(const Kel::String& path, const Kel::String& searchLabel, int searchMode);
// The innermost-first node so labelled with its sub-tree (the caller's), or null.
TreeNode* FindSubTreeInFile(const Kel::String& path, const Kel::String& label);
// The value of the first node so labelled, or the empty text.
Kel::String FindLabelValueInFile(const Kel::String& path, const Kel::String& label);

// Writing

// binary: header and node records (depth unused); else text from the depth, 16-bit
// with FF FE when unicode, else 8-bit Windows-1252.
void WriteTreeNode(const TreeNode& node, OutStream& stream, int depth, bool binary, bool unicode);
Kel::String TreeNodeToText(const TreeNode& node);
// Replaces the file; false (logged unless quiet) when it cannot be written.
bool SaveTreeNodeFile(const TreeNode& node, const Kel::String& path, bool binary, bool unicode, bool quiet);
