/*
 * Pins down how a tree of labelled nodes behaves: ownership of children, typed values, points and
 * rectangles, copying, merging, visiting and searching. Each test builds its own small tree,
 * mostly from a root on the stack with heap children that the root takes over, so the tests share
 * no state. Trees are checked by flattening one level into a list of labels, or a whole walk into
 * one trace string. Several tests rely on the order of their calls, because later expectations
 * build on nodes added or deleted earlier.
 */
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeException.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

Kel::String S(const wchar_t* text)
{
    return Kel::String(text);
}

// Copies the text into a std::wstring, so comparisons go by content rather than by pointer and the
// result outlives a temporary argument.
std::wstring W(const Kel::String& text)
{
    return text.c_str();
}

// Lists direct children only, in index order, so one vector comparison checks count, labels and
// order together.
std::vector<std::wstring> Labels(const TreeNode& node)
{
    std::vector<std::wstring> labels;
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        labels.push_back(W(node.GetChildAt(i)->GetLabel()));
    return labels;
}

class Recorder : public TreeNodeVisitor
{
public:
    explicit Recorder(const std::wstring& skip) : m_Skip(skip) {}
    bool Enter(TreeNode* node, TreeNode*, int depth) override
    {
        m_Trace += L"<" + std::wstring(node->GetLabel().c_str()) + std::to_wstring(depth);
        // Returning false for the skipped label keeps the walk out of that node's children; Leave
        // is still called for the node itself.
        return node->GetLabel() != Kel::String(m_Skip.c_str());
    }
    void Leave(TreeNode* node, TreeNode*, int) override { m_Trace += L">" + std::wstring(node->GetLabel().c_str()); }
    std::wstring m_Trace;

private:
    std::wstring m_Skip;
};

} // namespace

TEST(TreeNode, ChildrenAddInsertDelete)
{
    TreeNode root(S(L"root"));
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(root.GetChildAt(0), nullptr);
    root.AddChild(&root); // refused
    root.AddChild(nullptr);
    EXPECT_EQ(root.GetChildCount(), 0u);

    root.AddChild(new TreeNode(S(L"a")));
    root.AddChild(new TreeNode(S(L"c")));
    // The list grows from a, c to a, b, c; index -5 is treated as 0 and puts front first; index 4
    // equals the count by then, so end is appended; first then goes ahead of them all.
    root.InsertChild(new TreeNode(S(L"b")), 1);
    root.InsertChild(new TreeNode(S(L"front")), -5);
    root.InsertChild(new TreeNode(S(L"end")), 4);
    root.PrependChild(new TreeNode(S(L"first")));
    EXPECT_EQ(Labels(root), (std::vector<std::wstring>{L"first", L"front", L"a", L"b", L"c", L"end"}));

    TreeNode* b = root.FindChild(S(L"b"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(root.HasChild(b));
    root.DeleteChild(b);
    EXPECT_FALSE(root.HasChild(b));
    EXPECT_EQ(root.GetChildCount(), 5u);

    // This node lives on the stack, so deleting it through root would be invalid; the call has to
    // leave it alone.
    TreeNode outsider(S(L"x"));
    root.DeleteChild(&outsider); // not a child: nothing happens
    EXPECT_EQ(root.GetChildCount(), 5u);

    root.DeleteChildren();
    EXPECT_EQ(root.GetChildCount(), 0u);

    TreeNode* kept = new TreeNode(S(L"kept"));
    root.AddChild(kept);
    // Detaches the children without deleting them, unlike DeleteChildren, so the caller must
    // delete kept itself.
    root.RemoveAllChildren();
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(W(kept->GetLabel()), L"kept"); // still alive, ours again
    delete kept;
}

TEST(TreeNode, TypedValuesAndTheirParsing)
{
    EXPECT_EQ(W(TreeNode(S(L"b"), true).GetValue()), L"True");
    EXPECT_EQ(W(TreeNode(S(L"b"), false).GetValue()), L"False");
    EXPECT_EQ(W(TreeNode(S(L"f"), 1.5f).GetValue()), L"1.500000");
    EXPECT_EQ(W(TreeNode(S(L"l"), 1234567890123L).GetValue()), L"1234567890123");
    TreeNode node(S(L"n"));
    node.SetIntValue(-7);
    EXPECT_EQ(W(node.GetValue()), L"-7");
    EXPECT_EQ(node.GetInt(), -7);

    struct BoolCase
    {
        const wchar_t* text;
        bool expected;
    };
    // Only "true" in any letter case and "1" count as true; the trailing blank in the last entry
    // is enough to defeat the match.
    const BoolCase bools[] = {{L"true", true}, {L"TRUE", true}, {L"True", true}, {L"1", true},
                              {L"yes", false}, {L"0", false},   {L"", false},    {L"true ", false}};
    TreeNode parent(S(L"p"));
    for (const BoolCase& c : bools)
    {
        parent.DeleteChildren();
        parent.AddChild(new TreeNode(S(L"v"), S(c.text)));
        // The default passed is the opposite of the expected result, so falling back to it for a
        // child that exists would fail the test.
        EXPECT_EQ(parent.GetChildBool(S(L"v"), !c.expected), c.expected) << c.text;
    }
    EXPECT_TRUE(parent.GetChildBool(S(L"missing"), true));

    parent.DeleteChildren();
    parent.AddChild(new TreeNode(S(L"i"), S(L"  42abc")));
    parent.AddChild(new TreeNode(S(L"j"), S(L"abc")));
    parent.AddChild(new TreeNode(S(L"f"), S(L"2.25")));
    // Leading blanks are skipped and parsing stops at the first non-digit, giving 42. Text without
    // a number gives 0, not the default 9, which applies only when the child is missing.
    EXPECT_EQ(parent.GetChildInt(S(L"i"), 0), 42);
    EXPECT_EQ(parent.GetChildInt(S(L"j"), 9), 0);
    EXPECT_EQ(parent.GetChildInt(S(L"none"), 9), 9);
    EXPECT_FLOAT_EQ(parent.GetChildFloat(S(L"f"), 0), 2.25f);
    EXPECT_EQ(parent.GetChildIntAt(0), 42);
    EXPECT_EQ(parent.GetChildIntAt(7), 0);
    EXPECT_EQ(W(parent.GetChildValueAt(1)), L"abc");
    EXPECT_TRUE(parent.GetChildValueAt(9).IsEmpty());
    const Kel::String fallback(L"dflt");
    // Comparing addresses shows that the fallback itself is returned by reference, so it must live
    // as long as the result is used.
    EXPECT_EQ(&parent.GetChildValue(S(L"none"), fallback), &fallback);
}

TEST(TreeNode, PointsAndRectangles)
{
    TreeNodeRect rect;
    rect.topLeft = {1, 2};
    rect.bottomRight = {30, 40};
    TreeNode node(S(L"r"), rect);
    // A rectangle is held as ordinary child nodes, two corners with X and Y below each, so it can
    // be read and changed like any other subtree.
    EXPECT_EQ(Labels(node), (std::vector<std::wstring>{L"TopLeft", L"BottomRight"}));
    EXPECT_EQ(Labels(*node.GetChildAt(0)), (std::vector<std::wstring>{L"X", L"Y"}));
    TreeNodeRect back = node.GetRect();
    EXPECT_EQ(back.topLeft.y, 2);
    EXPECT_EQ(back.bottomRight.x, 30);

    TreeNode only(S(L"o"));
    only.AddChild(new TreeNode(S(L"TopLeft"), TreeNodePoint{5, 6}));
    // With no BottomRight child, that corner reads as 0, 0 while the corner that exists is still
    // used.
    TreeNodeRect partial = only.GetRect();
    EXPECT_EQ(partial.topLeft.x, 5);
    EXPECT_EQ(partial.bottomRight.x, 0);
    EXPECT_EQ(partial.bottomRight.y, 0);

    // SetRect updates the existing children and appends the missing one.
    only.SetRect(rect);
    EXPECT_EQ(only.GetChildCount(), 2u);
    EXPECT_EQ(only.GetRect().topLeft.x, 1);
    EXPECT_EQ(only.GetRect().bottomRight.y, 40);
    TreeNodePoint fallback{-1, -1};
    EXPECT_EQ(only.GetChildPoint(S(L"TopLeft"), fallback).y, 2);
    EXPECT_EQ(only.GetChildPoint(S(L"nope"), fallback).x, -1);
}

TEST(TreeNode, CopiesAreDeepAndCompare)
{
    TreeNode* source = new TreeNode(S(L"root"), S(L"v"));
    TreeNode* child = new TreeNode(S(L"a"), S(L"1"));
    child->AddChild(new TreeNode(S(L"deep"), S(L"x")));
    source->AddChild(child);
    source->AddChild(new TreeNode(S(L"b"), S(L"2")));

    TreeNode copy(*source);
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_NE(copy.GetChildAt(0), source->GetChildAt(0));
    // Deleting the source before reading the copy shows that the two share no nodes, even two
    // levels down.
    delete source;
    EXPECT_EQ(W(copy.GetChildAt(0)->GetChildAt(0)->GetValue()), L"x");

    // Holds the same two children as copy but in reverse order, so equality depends on child
    // order.
    TreeNode swapped(S(L"root"), S(L"v"));
    swapped.AddChild(new TreeNode(S(L"b"), S(L"2")));
    swapped.AddChild(new TreeNode(*copy.GetChildAt(0)));
    EXPECT_FALSE(swapped.IsEqual(&copy));
    EXPECT_FALSE(copy.IsEqual(nullptr));

    TreeNode fewer(copy);
    fewer.DeleteChild(fewer.GetChildAt(1));
    // The remaining child matches copy's first one, so a comparison that walked only the shorter
    // list would miss the difference; hence the check in both directions.
    EXPECT_FALSE(fewer.IsEqual(&copy));
    EXPECT_FALSE(copy.IsEqual(&fewer));

    // Assigning a node its own descendant keeps what it copies.
    TreeNode assigned(copy);
    // The right-hand side belongs to the tree being overwritten, so its content must be copied
    // before the old children are deleted.
    assigned = *assigned.GetChildAt(0);
    EXPECT_EQ(W(assigned.GetLabel()), L"a");
    EXPECT_EQ(W(assigned.GetChildAt(0)->GetLabel()), L"deep");
    assigned = assigned;
    EXPECT_EQ(assigned.GetChildCount(), 1u);
}

TEST(TreeNode, AddOrReplaceChild)
{
    TreeNode root;
    TreeNode* existing = new TreeNode(S(L"k"), S(L"old"));
    existing->AddChild(new TreeNode(S(L"gone")));
    root.AddChild(existing);

    TreeNode* incoming = new TreeNode(S(L"k"), S(L"new"));
    incoming->AddChild(new TreeNode(S(L"c1")));
    incoming->AddChild(new TreeNode(S(L"c2")));
    // The node already in the tree takes over the new value and children, so pointers to it stay
    // valid, and its old child "gone" is dropped. The incoming pointer must not be used
    // afterwards.
    TreeNode* result = root.AddOrReplaceChild(incoming); // incoming is deleted
    EXPECT_EQ(result, existing);
    EXPECT_EQ(W(existing->GetValue()), L"new");
    EXPECT_EQ(Labels(*existing), (std::vector<std::wstring>{L"c1", L"c2"}));
    EXPECT_EQ(root.GetChildCount(), 1u);

    // Passing the node that is already the child returns it as it is; deleting it as a duplicate
    // would leave root with a dangling pointer.
    EXPECT_EQ(root.AddOrReplaceChild(existing), existing);
    TreeNode* fresh = new TreeNode(S(L"other"));
    EXPECT_EQ(root.AddOrReplaceChild(fresh), fresh);
    EXPECT_EQ(root.GetChildCount(), 2u);
}

TEST(TreeNode, MergeFollowsAddPaths)
{
    TreeNode target;
    target.AddChild(new TreeNode(S(L"A")));

    TreeNode patch;
    // The value is a path from the target's root with backslashes between labels. A exists and is
    // reused, B is created below it, and x and y are copied under B.
    TreeNode* add = new TreeNode(S(L"Add"), S(L"A\\B"));
    add->AddChild(new TreeNode(S(L"x"), S(L"1")));
    add->AddChild(new TreeNode(S(L"y"), S(L"2")));
    patch.AddChild(add);
    // The instruction label is matched by case, so this lower-case one is passed over and no Z
    // appears.
    TreeNode* ignored = new TreeNode(S(L"add"), S(L"Z"));
    ignored->AddChild(new TreeNode(S(L"q")));
    patch.AddChild(ignored);
    TreeNode* empty = new TreeNode(S(L"Add"), S(L""));
    empty->AddChild(new TreeNode(S(L"e")));
    patch.AddChild(empty);

    EXPECT_EQ(target.Merge(&patch), 0);
    EXPECT_EQ(Labels(target), (std::vector<std::wstring>{L"A", L""}));
    TreeNode* b = target.FindChild(S(L"A"))->FindChild(S(L"B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Labels(*b), (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(target.FindChild(S(L"Z")), nullptr);

    target.Merge(&patch); // no duplicate check: copies appended again
    // The second merge finds the same B again, so the earlier pointer still holds and its children
    // go from 2 to 4.
    EXPECT_EQ(b->GetChildCount(), 4u);
    target.Merge(nullptr);

    TreeNode self;
    TreeNode* selfAdd = new TreeNode(S(L"Add"), S(L"S"));
    selfAdd->AddChild(new TreeNode(S(L"s")));
    self.AddChild(selfAdd);
    // Source and target are one node here, so the merge appends S to the very list it reads; the
    // single child under S shows the instruction ran once.
    self.Merge(&self);
    EXPECT_EQ(self.FindChild(S(L"S"))->GetChildCount(), 1u);
}

TEST(TreeNode, VisitorAndIterator)
{
    TreeNode root(S(L"r"));
    TreeNode* a = new TreeNode(S(L"a"));
    a->AddChild(new TreeNode(S(L"a1")));
    root.AddChild(a);
    TreeNode* b = new TreeNode(S(L"b"));
    b->AddChild(new TreeNode(S(L"b1")));
    root.AddChild(b);
    Recorder recorder(L"b");
    root.Accept(recorder, nullptr, 3);
    // Depth starts at the 3 passed in and rises by one per level, so a is 4 and a1 is 5. b is
    // entered and left, but b1 is absent because Enter returned false for b.
    EXPECT_EQ(recorder.m_Trace, L"<r3<a4<a15>a1>a<b4>b>r");

    TreeNodeChildIterator it(&root);
    EXPECT_EQ(it.Next(), a);
    EXPECT_EQ(it.Next(), b);
    EXPECT_EQ(it.Next(), nullptr);
    // Once the end is reached, Next keeps returning null until Reset starts again from the first
    // child.
    EXPECT_EQ(it.Next(), nullptr);
    it.Reset();
    EXPECT_EQ(it.Next(), a);
    TreeNode leaf;
    TreeNodeChildIterator none(&leaf);
    EXPECT_EQ(none.Next(), nullptr);
}

TEST(TreeNode, FindByLabelAndValue)
{
    TreeNode root;
    root.AddChild(new TreeNode(S(L"k"), S(L"1")));
    root.AddChild(new TreeNode(S(L"k"), S(L"2")));
    EXPECT_EQ(W(root.FindChild(S(L"k"))->GetValue()), L"1");
    // Searching by label alone stops at the first "k"; adding the value picks out the second.
    EXPECT_EQ(root.FindChild(S(L"k"), S(L"2")), root.GetChildAt(1));
    EXPECT_EQ(root.FindChild(S(L"K")), nullptr);
    EXPECT_EQ(root.FindChild(S(L"k"), S(L"3")), nullptr);
}

TEST(TreeNode, SearchExceptionsCarryTheirFind)
{
    TreeNodeException problem(S(L"bad brace"));
    EXPECT_EQ(W(problem.GetMessage()), L"bad brace");
    try
    {
        throw TreeNodeLabelFoundException(S(L"found"));
    }
    catch (const TreeNodeLabelFoundException& e)
    {
        EXPECT_EQ(W(e.value), L"found");
    }
    try
    {
        throw TreeNodeSubTreeFoundException(new TreeNode(S(L"sub")));
    }
    catch (const TreeNodeSubTreeFoundException& e)
    {
        EXPECT_EQ(W(e.node->GetLabel()), L"sub");
        // The exception carries a raw pointer and does not free it, so whoever catches it has to
        // delete the subtree.
        delete e.node;
    }
}
