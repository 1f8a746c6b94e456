/*
 * Builds, edits, compares and walks ordered trees of labelled text nodes. Typed values pass
 * through the static text and parse functions in both directions, so a node itself stores only
 * text, while points and rectangles become child nodes with fixed labels. The child list is
 * created at the first insertion, so a null list and an empty one both mean no children. Nodes
 * handed to the adding methods belong to the parent afterwards; the find methods return pointers
 * that the tree still owns.
 */
#include "Utils/TreeNode.h"

#include "Utils/StringSplit.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// Holds any 64-bit decimal number with its sign and terminator (21 characters); FormatFloat starts
// with this size and can grow.
const size_t kNumberTextSize = 64;
const wchar_t kPathSeparator[] = L"\\";
const wchar_t kTrueText[] = L"True";
const wchar_t kFalseText[] = L"False";
const wchar_t kMergeLabel[] = L"Add";

// The labels are built at their first use, so a TreeNode created during the static initialisation
// of another source file still finds them ready.
const Kel::String& LabelX()
{
    static const Kel::String label(L"X");
    return label;
}
const Kel::String& LabelY()
{
    static const Kel::String label(L"Y");
    return label;
}
const Kel::String& LabelTopLeft()
{
    static const Kel::String label(L"TopLeft");
    return label;
}
const Kel::String& LabelBottomRight()
{
    static const Kel::String label(L"BottomRight");
    return label;
}

Kel::String Format(const wchar_t* format, ...)
{
    wchar_t buffer[kNumberTextSize];
    va_list args;
    va_start(args, format);
    // Unlike the narrow version, vswprintf returns a negative number when the text does not fit,
    // so a text that is too long comes back empty, not cut off.
    int n = std::vswprintf(buffer, kNumberTextSize, format, args);
    va_end(args);
    return n < 0 ? Kel::String() : Kel::String(buffer);
}

// "%f" of huge floats needs more than a small buffer.
Kel::String FormatFloat(float value)
{
    std::vector<wchar_t> buffer(kNumberTextSize);
    for (;;)
    {
        // swprintf does not tell the size it needs, it only fails, so the buffer doubles until the
        // text fits. Six decimals are kept: 1.5 becomes "1.500000".
        int n = std::swprintf(buffer.data(), buffer.size(), L"%f", static_cast<double>(value));
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return Kel::String(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

// Passing null through keeps the entries of a copied list at the same indexes as in the source.
TreeNode* CopyOrNull(const TreeNode* node)
{
    return node ? new TreeNode(*node) : nullptr;
}

} // namespace

// ---- TreeNodeList

TreeNodeList::TreeNodeList(const TreeNodeList& other) : TAList<TreeNode, BasicDeleter<TreeNode>>()
{
    // The base part starts empty and the nodes are copied one by one, because two lists holding
    // the same pointers would both delete them.
    Reserve(other.GetCount());
    for (size_t i = 0; i < other.GetCount(); ++i)
        Append(CopyOrNull(other.GetAt(i)));
}

TreeNodeList& TreeNodeList::operator=(const TreeNodeList& other)
{
    if (this == &other)
        return *this;
    // The old nodes go before the other list is read, so that list must not belong to one of them.
    // TreeNode's own assignment builds its copy first and so avoids this case.
    DeleteAll();
    Reserve(other.GetCount());
    for (size_t i = 0; i < other.GetCount(); ++i)
        Append(CopyOrNull(other.GetAt(i)));
    return *this;
}

TreeNodeList::~TreeNodeList() = default;

TreeNode* TreeNodeList::FindLabel(const Kel::String& label) const
{
    for (size_t i = 0; i < GetCount(); ++i)
    {
        TreeNode* node = GetAt(i);
        // Entries may be null, so each is tested before its label is read.
        if (node && node->GetLabel() == label)
            return node;
    }
    return nullptr;
}

// ---- TreeNode: construction

TreeNode::TreeNode() : m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label) : m_Label(label), m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label, const Kel::String& value) :
    m_Label(label),
    m_Value(value),
    m_Children(nullptr)
{
}

TreeNode::TreeNode(const wchar_t* label, const wchar_t* value) : m_Label(label), m_Value(value), m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label, int value) : m_Label(label), m_Value(IntText(value)), m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label, long value) : m_Label(label), m_Value(LongText(value)), m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label, float value) :
    m_Label(label),
    m_Value(FloatText(value)),
    m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label, bool value) : m_Label(label), m_Value(BoolText(value)), m_Children(nullptr)
{
}

TreeNode::TreeNode(const Kel::String& label, const TreeNodePoint& point) : m_Label(label), m_Children(nullptr)
{
    try
    {
        // The point {3, -4} becomes the children X = "3" and Y = "-4". The node's own value stays
        // empty.
        AddChild(new TreeNode(LabelX(), static_cast<int>(point.x)));
        AddChild(new TreeNode(LabelY(), static_cast<int>(point.y)));
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws, so the list made by AddChild
        // has to be freed here.
        delete m_Children;
        throw;
    }
}

TreeNode::TreeNode(const Kel::String& label, const TreeNodeRect& rect) : m_Label(label), m_Children(nullptr)
{
    try
    {
        // Each corner is built by the point constructor, so the coordinates end up two levels
        // below this node.
        AddChild(new TreeNode(LabelTopLeft(), rect.topLeft));
        AddChild(new TreeNode(LabelBottomRight(), rect.bottomRight));
    }
    catch (...)
    {
        delete m_Children;
        throw;
    }
}

// Copies the whole sub-tree by recursion through the list's copy constructor; the copy shares no
// node with the source.
TreeNode::TreeNode(const TreeNode& other) :
    m_Label(other.m_Label),
    m_Value(other.m_Value),
    m_Children(other.m_Children ? new TreeNodeList(*other.m_Children) : nullptr)
{
}

TreeNode& TreeNode::operator=(const TreeNode& other)
{
    if (this == &other)
        return *this;
    // Copy first: the other may be one of our own descendants.
    TreeNodeList* copy = other.m_Children ? new TreeNodeList(*other.m_Children) : nullptr;
    m_Label = other.m_Label;
    m_Value = other.m_Value;
    // The other node must not be read from here on: when it is a descendant, this delete destroys
    // it.
    delete m_Children;
    m_Children = copy;
    return *this;
}

TreeNode::~TreeNode()
{
    // Deletes the whole sub-tree by recursion, so pointers to any descendant end with this node.
    delete m_Children;
}

// ---- Own label and value

void TreeNode::SetLabel(const Kel::String& label)
{
    m_Label = label;
}

void TreeNode::SetValue(const Kel::String& value)
{
    m_Value = value;
}

void TreeNode::SetIntValue(int value)
{
    m_Value = IntText(value);
}

void TreeNode::SetLongValue(long value)
{
    m_Value = LongText(value);
}

void TreeNode::SetFloatValue(float value)
{
    m_Value = FloatText(value);
}

void TreeNode::SetBoolValue(bool value)
{
    m_Value = BoolText(value);
}

int TreeNode::GetInt() const
{
    return ParseInt(m_Value);
}

long TreeNode::GetLong() const
{
    return ParseLong(m_Value);
}

float TreeNode::GetFloat() const
{
    return ParseFloat(m_Value);
}

bool TreeNode::GetBool() const
{
    return ParseBool(m_Value);
}

// A coordinate whose child is missing reads as 0, so a node without such children gives {0, 0}.
TreeNodePoint TreeNode::GetPoint() const
{
    TreeNodePoint point;
    point.x = GetChildInt(LabelX(), 0);
    point.y = GetChildInt(LabelY(), 0);
    return point;
}

void TreeNode::SetPoint(const TreeNodePoint& point)
{
    // Existing coordinate children are changed in place, which keeps their position and leaves
    // other children alone; only missing ones are appended.
    const Kel::String* labels[] = {&LabelX(), &LabelY()};
    const int values[] = {point.x, point.y};
    for (int i = 0; i < 2; ++i)
    {
        if (TreeNode* child = FindChild(*labels[i]))
            child->SetIntValue(values[i]);
        else
            AddChild(new TreeNode(*labels[i], values[i]));
    }
}

TreeNodeRect TreeNode::GetRect() const
{
    TreeNodeRect rect;
    // A missing corner keeps the zeros from the default initialisers of TreeNodePoint.
    if (const TreeNode* child = FindChild(LabelTopLeft()))
        rect.topLeft = child->GetPoint();
    if (const TreeNode* child = FindChild(LabelBottomRight()))
        rect.bottomRight = child->GetPoint();
    return rect;
}

void TreeNode::SetRect(const TreeNodeRect& rect)
{
    const Kel::String* labels[] = {&LabelTopLeft(), &LabelBottomRight()};
    const TreeNodePoint* points[] = {&rect.topLeft, &rect.bottomRight};
    for (int i = 0; i < 2; ++i)
    {
        // An existing corner node is updated through SetPoint, so its own value and any further
        // children survive.
        if (TreeNode* child = FindChild(*labels[i]))
            child->SetPoint(*points[i]);
        else
            AddChild(new TreeNode(*labels[i], *points[i]));
    }
}

// ---- Children

TreeNodeList* TreeNode::EnsureChildren()
{
    if (!m_Children)
        m_Children = new TreeNodeList();
    return m_Children;
}

size_t TreeNode::GetChildCount() const
{
    return m_Children ? static_cast<size_t>(m_Children->GetCount()) : 0;
}

// An index past the end gives null, so a caller may ask for the sibling after the last one without
// checking the count.
TreeNode* TreeNode::GetChildAt(size_t index) const
{
    if (!m_Children || index >= static_cast<size_t>(m_Children->GetCount()))
        return nullptr;
    return m_Children->GetAt(index);
}

bool TreeNode::HasChild(const TreeNode* node) const
{
    return m_Children && node && m_Children->Contains(const_cast<TreeNode*>(node));
}

// Only null and the node itself are refused. The node must come from new and must not already sit
// in a tree, since the list that holds it deletes it.
void TreeNode::AddChild(TreeNode* node)
{
    if (!node || node == this)
        return;
    EnsureChildren()->Append(node);
}

void TreeNode::PrependChild(TreeNode* node)
{
    if (!node || node == this)
        return;
    EnsureChildren()->Prepend(node);
}

void TreeNode::InsertChild(TreeNode* node, int64_t index)
{
    if (!node || node == this)
        return;
    TreeNodeList* list = EnsureChildren();
    int64_t count = static_cast<int64_t>(list->GetCount());
    // With three children, -5 puts the node in front, 2 inserts it at index 2, and 3 or more
    // appends it.
    if (index <= 0)
        list->Prepend(node);
    else if (index >= count)
        list->Append(node);
    else
        list->InsertAt(node, static_cast<size_t>(index));
}

// When a child with the label exists, the passed node is deleted, so callers must go on with the
// returned pointer only.
TreeNode* TreeNode::AddOrReplaceChild(TreeNode* node)
{
    if (!node)
        return nullptr;
    TreeNode* found = FindChild(node->GetLabel());
    if (!found)
    {
        AddChild(node);
        return node;
    }
    // The node is already this child; going on would delete the very object that is returned.
    if (found == node)
        return found;
    // The found child keeps its address and its place among its siblings, but pointers to its
    // former children become invalid.
    found->m_Value = node->m_Value;
    TreeNodeList* copy = node->m_Children ? new TreeNodeList(*node->m_Children) : nullptr;
    delete found->m_Children;
    found->m_Children = copy;
    delete node;
    return found;
}

void TreeNode::DeleteChild(TreeNode* node)
{
    if (!node || !m_Children)
        return;
    // Only a direct child is deleted; a node from deeper down or from another tree is left alone.
    if (m_Children->Contains(node))
        m_Children->Delete(node);
}

void TreeNode::DeleteChildren()
{
    if (m_Children)
        m_Children->DeleteAll();
}

void TreeNode::RemoveAllChildren()
{
    if (m_Children)
        m_Children->RemoveAll();
}

TreeNode* TreeNode::FindChild(const Kel::String& label) const
{
    return m_Children ? m_Children->FindLabel(label) : nullptr;
}

TreeNode* TreeNode::FindChild(const Kel::String& label, const Kel::String& value) const
{
    // The count is 0 while there is no list, so the loop body can use m_Children without a test.
    for (size_t i = 0; i < GetChildCount(); ++i)
    {
        TreeNode* node = m_Children->GetAt(i);
        if (node && node->m_Label == label && node->m_Value == value)
            return node;
    }
    return nullptr;
}

// Returns a reference to the child's value or to the default itself, so the result must not be
// kept longer than either lives. A temporary passed as default ends with the calling expression.
const Kel::String& TreeNode::GetChildValue(const Kel::String& label, const Kel::String& defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->m_Value : defaultValue;
}

// Returned by value, because the empty string for a missing child is a temporary.
Kel::String TreeNode::GetChildValueAt(size_t index) const
{
    const TreeNode* child = GetChildAt(index);
    return child ? child->m_Value : Kel::String();
}

// The default stands in for a missing child only. A child with the text "abc" gives 0, whatever
// the default is.
int TreeNode::GetChildInt(const Kel::String& label, int defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->GetInt() : defaultValue;
}

long TreeNode::GetChildLong(const Kel::String& label, long defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->GetLong() : defaultValue;
}

float TreeNode::GetChildFloat(const Kel::String& label, float defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->GetFloat() : defaultValue;
}

bool TreeNode::GetChildBool(const Kel::String& label, bool defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->GetBool() : defaultValue;
}

// As with the numbers, a child that exists but lacks coordinates gives zeros, not the default.
TreeNodePoint TreeNode::GetChildPoint(const Kel::String& label, const TreeNodePoint& defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->GetPoint() : defaultValue;
}

TreeNodeRect TreeNode::GetChildRect(const Kel::String& label, const TreeNodeRect& defaultValue) const
{
    const TreeNode* child = FindChild(label);
    return child ? child->GetRect() : defaultValue;
}

int TreeNode::GetChildIntAt(size_t index) const
{
    const TreeNode* child = GetChildAt(index);
    return child ? child->GetInt() : 0;
}

// ---- Whole trees

int TreeNode::Merge(const TreeNode* other)
{
    if (!other)
        return 0;
    const Kel::String mergeLabel(kMergeLabel);
    const Kel::String separator(kPathSeparator);
    // Copy the list of "Add" nodes first: merging into ourselves must not see its own additions.
    std::vector<const TreeNode*> additions;
    // Only direct children labelled "Add" count; other children are ignored. The value of each is
    // a path below this node, and its children are what gets added there.
    for (size_t i = 0; i < other->GetChildCount(); ++i)
    {
        const TreeNode* child = other->GetChildAt(i);
        if (child && child->m_Label == mergeLabel)
            additions.push_back(new TreeNode(*child));
    }
    // Additions apply in order, so a later one can go into nodes that an earlier one created.
    for (const TreeNode* addition : additions)
    {
        std::vector<Kel::String> parts;
        StringUtils::Split(addition->m_Value, separator, parts, false);
        if (parts.empty())
            parts.push_back(Kel::String()); // an empty path selects the child with an empty label
        TreeNode* current = this;
        for (const Kel::String& part : parts)
        {
            // For the path A\B, this finds or creates A below this node, then B below A. Created
            // steps have an empty value.
            TreeNode* next = current->FindChild(part);
            if (!next)
            {
                next = new TreeNode(part);
                current->AddChild(next);
            }
            current = next;
        }
        // Copies are appended even when a child with the same label exists, so merging the same
        // tree twice adds them twice.
        for (size_t i = 0; i < addition->GetChildCount(); ++i)
            if (const TreeNode* node = addition->GetChildAt(i))
                current->AddChild(new TreeNode(*node));
        delete addition;
    }
    return 0;
}

bool TreeNode::IsEqual(const TreeNode* other) const
{
    if (this == other)
        return true;
    if (!other || m_Label != other->m_Label || m_Value != other->m_Value)
        return false;
    size_t count = GetChildCount();
    if (count != other->GetChildCount())
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const TreeNode* a = GetChildAt(i);
        const TreeNode* b = other->GetChildAt(i);
        // A null entry makes the trees unequal, even when both have it at the same index.
        if (!a || !b || !a->IsEqual(b))
            return false;
    }
    return true;
}

void TreeNode::Accept(TreeNodeVisitor& visitor, TreeNode* parent, int depth)
{
    if (visitor.Enter(this, parent, depth))
    {
        // The count is read again in each round, so children that the visitor appends to this node
        // are visited too. The visitor must not delete this node, which is still passed to Leave.
        for (size_t i = 0; i < GetChildCount(); ++i)
            if (TreeNode* child = GetChildAt(i))
                child->Accept(visitor, this, depth + 1);
    }
    visitor.Leave(this, parent, depth);
}

// ---- Stored forms

Kel::String TreeNode::IntText(int value)
{
    return Format(L"%d", value);
}

Kel::String TreeNode::LongText(long value)
{
    return Format(L"%ld", value);
}

Kel::String TreeNode::FloatText(float value)
{
    return FormatFloat(value);
}

Kel::String TreeNode::BoolText(bool value)
{
    return Kel::String(value ? kTrueText : kFalseText);
}

// Reads leading digits and ignores the rest: "12abc" gives 12, "abc" gives 0. Where long has 64
// bits the low 32 bits are kept, so "4294967295" gives -1; where it has 32 bits, wcstol stops at
// 2147483647.
int TreeNode::ParseInt(const Kel::String& text)
{
    return static_cast<int>(static_cast<unsigned long>(std::wcstol(text.c_str(), nullptr, 10)));
}

// A number out of range becomes the nearest limit of long.
long TreeNode::ParseLong(const Kel::String& text)
{
    return std::wcstol(text.c_str(), nullptr, 10);
}

float TreeNode::ParseFloat(const Kel::String& text)
{
    // The decimal separator follows the C locale, as it does in FormatFloat.
    return std::wcstof(text.c_str(), nullptr);
}

bool TreeNode::ParseBool(const Kel::String& text)
{
    // "True" in any case: only ASCII letters can fold to these four.
    const wchar_t* t = text.c_str();
    // The length is tested first, so the four characters are read only when they exist.
    if (text.GetLength() == 4 && std::towlower(static_cast<wint_t>(t[0])) == L't' &&
        std::towlower(static_cast<wint_t>(t[1])) == L'r' && std::towlower(static_cast<wint_t>(t[2])) == L'u' &&
        std::towlower(static_cast<wint_t>(t[3])) == L'e')
        return true;
    // Besides "True", only "1" counts as true; "2" and an empty text are false.
    return text == Kel::String(L"1");
}

// ---- Iteration

TreeNode* TreeNodeChildIterator::Next()
{
    // A null node counts as one without children, and children appended during the iteration are
    // still reached.
    if (!m_Node || m_Index >= m_Node->GetChildCount())
        return nullptr;
    return m_Node->GetChildAt(static_cast<size_t>(m_Index++));
}
