#include "FuzzEntries.h"

#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeFiles.h"
#include "Utils/TreeNodeReader.h"
#include "Utils/TreeNodeSource.h"

#include <climits>
#include <memory>

namespace {

const char kTarget[] = "tree_node_text";

// The label searches stop the reader by throwing; whatever they hand over is ours.
void Search(const uint8_t* data, size_t size, int mode)
{
    TreeNodeSource source(data, static_cast<int32_t>(size));
    try
    {
        std::unique_ptr<LoadedTreeNode> tree(TreeNodeReader::Read(source, Kel::String(L"a"), mode));
    }
    catch (const TreeNodeLabelFoundException&)
    {
    }
    catch (const TreeNodeSubTreeFoundException& found)
    {
        delete found.node;
    }
}

bool SameShape(const TreeNode& a, const TreeNode& b)
{
    if (a.GetChildCount() != b.GetChildCount())
        return false;
    for (size_t i = 0; i < a.GetChildCount(); ++i)
        if (!SameShape(*a.GetChildAt(i), *b.GetChildAt(i)))
            return false;
    return true;
}

} // namespace

namespace FuzzEntries {

int TreeNodeText(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT32_MAX))
        return 0;
    std::unique_ptr<LoadedTreeNode> tree(ReadTreeNodeFromMemory(data, static_cast<int32_t>(size)));
    if (tree && !tree->isBinary)
    {
        // What the writer makes of a tree read from text, the reader must take back
        // with its shape. Only characters the text cannot hold (a surrogate on its own,
        // from 16-bit text) change, so the second writing is the first one.
        const Kel::String text = TreeNodeToText(*tree);
        std::unique_ptr<LoadedTreeNode> again(ReadTreeNodeFromText(text));
        if (!again)
            Fail(kTarget, "the written text of a tree does not read back");
        if (!SameShape(*tree, *again))
            Fail(kTarget, "the written text of a tree reads back with another shape");
        if (TreeNodeToText(*again) != text)
            Fail(kTarget, "a tree read back is written as another text");
    }
    Search(data, size, kTreeNodeFindValue);
    Search(data, size, kTreeNodeFindSubTree);
    return 0;
}

} // namespace FuzzEntries
