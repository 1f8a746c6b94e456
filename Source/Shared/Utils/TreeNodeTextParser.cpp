/*
 * Parses the text form by recursive descent with one token of look-ahead. NodeParse reads a single
 * node and ParseList the children between braces, each calling the other, and a token that belongs
 * to the surrounding level is pushed back for it. Syntax errors are recorded in the tokenizer,
 * whose failed state stops the lists on the way out, while search hits unwind the recursion as
 * exceptions.
 */
#include "Utils/TreeNodeTextParser.h"

#include "Utils/TreeNode.h"
#include "Utils/TreeNodeTextTokenizer.h"

#include <memory>

const wchar_t kTreeNodeTooDeepMessage[] = L"Sub-lists nested too deeply";
const wchar_t kTreeNodeTextAfterRootMessage[] = L"Unexpected text after the root node";

namespace {

// The search mode that looks for a label's value; any other looks for a sub-tree.
const int kFindValueMode = 0;

// One node's parse, run once. For a "1" { b "2" } the outer Run takes a and 1, and AfterText meets
// the brace and enters SubList. The inner Run takes b and 2, pushes the closing brace back and
// attaches b; ParseList then reads that brace and returns to the outer node.
class NodeParse
{
public:
    // A node with a parent is owned from here on, so an exception deletes it; a root stays the
    // caller's. The search label is held by reference and must outlive the parse.
    NodeParse(TreeNodeTextTokenizer& tokenizer, TreeNode* parent, TreeNode* node, const Kel::String& searchLabel,
              int searchMode, int depth) :
        m_Tokenizer(tokenizer),
        m_Parent(parent),
        m_Node(node),
        m_Owned(parent ? node : nullptr),
        m_SearchLabel(searchLabel),
        m_SearchMode(searchMode),
        m_Depth(depth)
    {
    }

    void Run()
    {
        switch (m_Tokenizer.NextToken())
        {
            case TREE_TOKEN_LABEL:
                m_Node->SetLabel(m_Tokenizer.GetTokenText());
                switch (m_Tokenizer.NextToken())
                {
                    // Two labels in a row are two siblings: in { a b } the node a ends here
                    // without a value, and b is read again as the next node.
                    case TREE_TOKEN_LABEL: m_Tokenizer.PushBack(); break;
                    case TREE_TOKEN_TEXT:
                        m_Node->SetValue(m_Tokenizer.GetTokenText());
                        // Tested before the children are read, so the first match in document
                        // order wins. A matching label without a value does not end the search.
                        if (Matches() && m_SearchMode == kFindValueMode)
                            throw TreeNodeLabelFoundException(m_Tokenizer.GetTokenText());
                        if (AfterText(L"Unexpected right brace parsing text after label - no parent node"))
                            return;
                        break;
                    case TREE_TOKEN_OPEN_BRACE: SubList(); break;
                    case TREE_TOKEN_CLOSE_BRACE:
                        Close(L"Unexpected right brace parsing after label - no parent node");
                        return;
                    default: break;
                }
                break;
            case TREE_TOKEN_TEXT:
                m_Node->SetValue(m_Tokenizer.GetTokenText());
                if (AfterText(L"Unexpected right brace parsing text with no label - no parent node"))
                    return;
                break;
            case TREE_TOKEN_OPEN_BRACE: SubList(); break;
            case TREE_TOKEN_CLOSE_BRACE:
                Close(L"Unexpected right brace parsing sublist with no label or text - no parent node");
                return;
            default: break;
        }
        Attach();
    }

private:
    // An empty search label matches nothing, so a plain read throws no search exception, even for
    // unlabelled nodes.
    bool Matches() const { return !m_SearchLabel.IsEmpty() && m_Node->GetLabel() == m_SearchLabel; }

    // The token after a value; true when a closing brace ended the node.
    bool AfterText(const wchar_t* braceMessage)
    {
        switch (m_Tokenizer.NextToken())
        {
            case TREE_TOKEN_OPEN_BRACE: SubList(); return false;
            case TREE_TOKEN_LABEL:
            case TREE_TOKEN_TEXT: m_Tokenizer.PushBack(); return false;
            case TREE_TOKEN_CLOSE_BRACE: Close(braceMessage); return true;
            default: return false;
        }
    }

    void SubList()
    {
        // The children are parsed before this node is compared, so in a { a { } } the inner a is
        // the one handed over. A matching label without braces never gets here and is passed over.
        TreeNodeTextParser::ParseList(m_Tokenizer, m_Node, m_SearchLabel, m_SearchMode, m_Depth);
        if (Matches() && m_SearchMode != kFindValueMode)
        {
            // The catcher owns the node; it never joins its parent.
            m_Owned.release();
            throw TreeNodeSubTreeFoundException(m_Node);
        }
    }

    // A closing brace ends the parent's list: it is left for the parent to read.
    void Close(const wchar_t* message)
    {
        if (m_Parent)
        {
            // Pushed back so that ParseList sees the brace and ends; if it were consumed here, the
            // parent's list would run on into the nodes after it.
            m_Tokenizer.PushBack();
            Attach();
            return;
        }
        m_Tokenizer.ReportError(message);
    }

    void Attach()
    {
        // Ownership passes to the parent only now, after the children are read. After a syntax
        // error the node is still attached, so deleting the root frees it too.
        if (m_Parent)
            m_Parent->AddChild(m_Owned.release());
    }

    TreeNodeTextTokenizer& m_Tokenizer;
    TreeNode* m_Parent;
    TreeNode* m_Node;
    std::unique_ptr<TreeNode> m_Owned;
    const Kel::String& m_SearchLabel;
    int m_SearchMode;
    int m_Depth;
};

} // namespace

void TreeNodeTextParser::ParseNode(TreeNodeTextTokenizer& tokenizer, TreeNode* parent, TreeNode* node,
                                   const Kel::String& searchLabel, int searchMode, int depth)
{
    NodeParse(tokenizer, parent, node, searchLabel, searchMode, depth).Run();
}

void TreeNodeTextParser::ParseList(TreeNodeTextTokenizer& tokenizer, TreeNode* owner, const Kel::String& searchLabel,
                                   int searchMode, int depth)
{
    // A child that failed returns here normally, so this test is what stops the list after an
    // error further down.
    while (!tokenizer.IsFailed())
    {
        switch (tokenizer.NextToken())
        {
            case TREE_TOKEN_LABEL:
            case TREE_TOKEN_TEXT:
            case TREE_TOKEN_OPEN_BRACE:
                tokenizer.PushBack();
                // The root has depth 0 and its children 1, so nodes down to depth 256 are
                // accepted. A list at that depth may still be empty, but its first child is
                // refused before anything is allocated.
                if (depth >= kMaxTreeNodeDepth)
                {
                    tokenizer.ReportError(kTreeNodeTooDeepMessage);
                    return;
                }
                // The new node is owned by the NodeParse at once, and the token pushed back above
                // is the first one it reads.
                ParseNode(tokenizer, owner, new TreeNode, searchLabel, searchMode, depth + 1);
                break;
            case TREE_TOKEN_CLOSE_BRACE: return;
            case TREE_TOKEN_END: tokenizer.ReportError(L"Expected right brace parsing sub-list"); return;
            default: return;
        }
    }
}
