// The one reader of every stored form of a tree: it recognises the form from the
// first two bytes (binary version 1 or 2, 16-bit text with either byte order, 8-bit
// text, or the 32-bit characters of a text) and hands the source to the parser.
#pragma once

#include "Utils/KelString.h"
#include "Utils/TreeNode.h"

class TreeNodeSource;

// A tree as read, with the form it was read from, so it can be written back the same way.
// Delete it as a LoadedTreeNode.
class LoadedTreeNode : public TreeNode
{
public:
    bool isUnicode = false; // 16-bit or 32-bit text, or binary version 2
    bool isBinary = false;
};

// Search modes: look for a label's value, or for a labelled sub-tree.
const int kTreeNodeFindValue = 0;
const int kTreeNodeFindSubTree = 1;

class TreeNodeReader
{
public:
    // The tree, or null when the form is unknown or the data is broken (the parser's
    // message goes to the debug log). With a search label the search exceptions of
    // TreeNode.h leave here; a sub-tree handed over is always a plain TreeNode.
    static LoadedTreeNode* Read(TreeNodeSource& source, const Kel::String& searchLabel, int searchMode);
};
