/*
 * Turns a source into a tree in three stages: the first two bytes pick the form, the text parser
 * or the binary reader fills a fresh root, and the root is marked with the form it came from.
 * Errors inside the parse are asked for through IsFailed and end as a logged null, while search
 * hits leave as exceptions. The root stays in a unique_ptr until the last line, so a failed or
 * abandoned read frees the partial tree.
 */
#include "Utils/TreeNodeReader.h"

#include "Utils/TreeNodeBinaryReader.h"
#include "Utils/TreeNodeException.h"
#include "Utils/TreeNodeSource.h"
#include "Utils/TreeNodeTextParser.h"
#include "Utils/TreeNodeTextTokenizer.h"

#include <memory>
#include <vector>

namespace {

const unsigned char kMarkFE = 0xFE;
const unsigned char kMarkFF = 0xFF;
const unsigned char kBinaryVersion1 = 1;
const unsigned char kBinaryVersion2 = 2;

// A plain node holding what the loaded root held, so every node a search hands over
// is deleted the same way.
TreeNode* TakeIntoPlainNode(LoadedTreeNode* root)
{
    std::unique_ptr<TreeNode> plain(new TreeNode(root->GetLabel(), root->GetValue()));
    std::vector<TreeNode*> children;
    // The child pointers are copied out first, because RemoveAllChildren empties the list they are
    // read from.
    for (size_t i = 0; i < root->GetChildCount(); ++i)
        children.push_back(root->GetChildAt(i));
    root->RemoveAllChildren();
    for (TreeNode* child : children)
        plain->AddChild(child);
    return plain.release();
}

} // namespace

LoadedTreeNode* TreeNodeReader::Read(TreeNodeSource& source, const Kel::String& searchLabel, int searchMode)
{
    // An empty text gives an empty tree with both flags false; a stream, buffer or memory block
    // with no bytes leaves the pair at 0, 0 and is refused below.
    if (source.GetKind() == TREE_SOURCE_TEXT && source.GetText().IsEmpty())
        return new LoadedTreeNode;

    // Read leaves undelivered bytes alone, so the zeros count: a source holding just the byte 0x41
    // gives 0x41, 0 and is taken as 8-bit text.
    unsigned char pair[2] = {0, 0};
    source.Read(pair, sizeof pair);
    bool text = true, unicode = false, bigEndian = false, wideUnits = false;
    int version = 0;
    if (pair[0] == kMarkFE && pair[1] == kMarkFF)
        unicode = bigEndian = true;
    else if (pair[0] == kMarkFF && pair[1] == kMarkFE)
        unicode = true;
    else if (source.GetKind() == TREE_SOURCE_TEXT)
    {
        unicode = wideUnits = true;
        // The two bytes were part of the first character, not a mark, so the tokenizer must see
        // them again.
        source.Rewind();
    }
    else if (pair[0] != 0)
        source.Rewind();
    else if (pair[1] == kBinaryVersion1 || pair[1] == kBinaryVersion2)
    {
        text = false;
        version = pair[1];
    }
    else
    {
        TreeNodeException(L"Could not read treenode - version is not recognized").Log(__FILE__, __LINE__);
        return nullptr;
    }

    std::unique_ptr<LoadedTreeNode> root(new LoadedTreeNode);
    bool failed = false;
    try
    {
        if (text)
        {
            TreeNodeTextTokenizer tokenizer(source, unicode, bigEndian, wideUnits);
            TreeNodeTextParser::ParseNode(tokenizer, nullptr, root.get(), searchLabel, searchMode);
            // The form holds one root node: anything after it means the text is not
            // the tree it seems (a cut or altered file), never a tree that reads well.
            if (!tokenizer.IsFailed() && tokenizer.NextToken() != TREE_TOKEN_END && !tokenizer.IsFailed())
                tokenizer.ReportError(kTreeNodeTextAfterRootMessage);
            failed = tokenizer.IsFailed();
        }
        else
        {
            TreeNodeBinaryReader reader(source, version == kBinaryVersion2);
            reader.ReadNode(nullptr, root.get(), searchLabel, searchMode);
            failed = reader.IsFailed();
        }
    }
    catch (TreeNodeSubTreeFoundException& found)
    {
        // The parse still owns nothing of a root hit: root would delete that node while the
        // exception carried it away, so its contents move to a plain node first. A deeper node
        // from the text parser was already released to the catcher.
        if (found.node != root.get())
            throw;
        TreeNode* plain = TakeIntoPlainNode(root.get());
        throw TreeNodeSubTreeFoundException(plain);
    }
    if (failed)
    {
        TreeNodeException(L"Could not read treenode").Log(__FILE__, __LINE__);
        return nullptr;
    }
    // Binary version 2 sets both flags, 8-bit text neither.
    root->isUnicode = unicode || version == kBinaryVersion2;
    root->isBinary = !text;
    return root.release();
}
