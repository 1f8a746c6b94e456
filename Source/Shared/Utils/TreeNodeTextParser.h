// The grammar of the text form: a node is an optional label, an optional quoted
// value and an optional brace-enclosed list of child nodes.
#pragma once

#include "Utils/KelString.h"

class TreeNode;
class TreeNodeTextTokenizer;

// Nesting deeper than this is refused: a hostile file must not exhaust the stack.
const int kMaxTreeNodeDepth = 256;
extern const wchar_t kTreeNodeTooDeepMessage[];
extern const wchar_t kTreeNodeTextAfterRootMessage[];

class TreeNodeTextParser
{
public:
    // Reads one node into the node (made empty by the caller). With a parent, the node
    // belongs to the parse and joins the parent once its children are read; without,
    // it stays the caller's. A search label with mode 0 throws TreeNodeLabelFoundException
    // at the first labelled value, mode 1 TreeNodeSubTreeFoundException at the first
    // labelled sub-list; an empty label reads everything.
    static void ParseNode(TreeNodeTextTokenizer& tokenizer, TreeNode* parent, TreeNode* node,
                          const Kel::String& searchLabel, int searchMode, int depth = 0);
    // Reads child nodes up to the closing brace.
    static void ParseList(TreeNodeTextTokenizer& tokenizer, TreeNode* owner, const Kel::String& searchLabel,
                          int searchMode, int depth = 0);
};
