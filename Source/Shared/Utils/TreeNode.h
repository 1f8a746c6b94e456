// TreeNode: the framework's configuration record. A node has a text label, a text
// value and an ordered list of children; every value is text, and numbers, flags,
// points and rectangles are stored as decimal text or small fixed sub-trees.
// A node owns its children; lookups by label return the first match in order.
// Nothing here locks: a tree is used by one thread at a time.
#pragma once

#include "Utils/AList.h"
#include "Utils/Deleter.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <exception>

class TreeNode;

// Two 32-bit ints, stored as the children "X" and "Y".
struct TreeNodePoint
{
    int32_t x = 0;
    int32_t y = 0;
};

// Two points, stored as the children "TopLeft" and "BottomRight".
struct TreeNodeRect
{
    TreeNodePoint topLeft;
    TreeNodePoint bottomRight;
};

class TreeNodeList : public TAList<TreeNode, BasicDeleter<TreeNode>>
{
public:
    TreeNodeList() = default;
    // Deep copies: every node is copied; a null entry stays null.
    TreeNodeList(const TreeNodeList& other);
    TreeNodeList& operator=(const TreeNodeList& other);
    ~TreeNodeList() override;

    // The first node with that label, or null.
    TreeNode* FindLabel(const Kel::String& label) const;
};

class TreeNode
{
public:
    TreeNode();
    explicit TreeNode(const Kel::String& label);
    TreeNode(const Kel::String& label, const Kel::String& value);
    TreeNode(const wchar_t* label, const wchar_t* value);
    TreeNode(const Kel::String& label, int value);
    TreeNode(const Kel::String& label, long value);
    TreeNode(const Kel::String& label, float value);
    TreeNode(const Kel::String& label, bool value);
    TreeNode(const Kel::String& label, const TreeNodePoint& point);
    TreeNode(const Kel::String& label, const TreeNodeRect& rect);
    TreeNode(const TreeNode& other);
    TreeNode& operator=(const TreeNode& other);
    ~TreeNode();

    const Kel::String& GetLabel() const { return m_Label; }
    const Kel::String& GetValue() const { return m_Value; }
    void SetLabel(const Kel::String& label);
    void SetValue(const Kel::String& value);
    void SetIntValue(int value);
    void SetLongValue(long value);
    void SetFloatValue(float value);
    void SetBoolValue(bool value);
    int GetInt() const;
    long GetLong() const;
    float GetFloat() const;
    bool GetBool() const;
    TreeNodePoint GetPoint() const;
    void SetPoint(const TreeNodePoint& point);
    TreeNodeRect GetRect() const;
    void SetRect(const TreeNodeRect& rect);

    size_t GetChildCount() const;
    TreeNode* GetChildAt(size_t index) const;
    bool HasChild(const TreeNode* node) const;
    // The node is owned by this one afterwards. Null or the node itself: nothing.
    void AddChild(TreeNode* node);
    void PrependChild(TreeNode* node);
    // index <= 0: in front; 1..count-1: there; >= count: at the end.
    void InsertChild(TreeNode* node, int64_t index);
    // An existing child of the node's label takes the node's value and a copy of its
    // children, and the node is deleted; else the node is appended. Returns the child.
    TreeNode* AddOrReplaceChild(TreeNode* node);
    void DeleteChild(TreeNode* node);
    void DeleteChildren();
    // Forgets every child without deleting it: the caller keeps them.
    void RemoveAllChildren();

    TreeNode* FindChild(const Kel::String& label) const;
    TreeNode* FindChild(const Kel::String& label, const Kel::String& value) const;
    const Kel::String& GetChildValue(const Kel::String& label, const Kel::String& defaultValue) const;
    Kel::String GetChildValueAt(size_t index) const;
    int GetChildInt(const Kel::String& label, int defaultValue) const;
    long GetChildLong(const Kel::String& label, long defaultValue) const;
    float GetChildFloat(const Kel::String& label, float defaultValue) const;
    bool GetChildBool(const Kel::String& label, bool defaultValue) const;
    TreeNodePoint GetChildPoint(const Kel::String& label, const TreeNodePoint& defaultValue) const;
    TreeNodeRect GetChildRect(const Kel::String& label, const TreeNodeRect& defaultValue) const;
    int GetChildIntAt(size_t index) const;

    // Applies the "Add" children of the other tree (see the .cpp); returns 0.
    int Merge(const TreeNode* other);
    // Same labels, values and children in the same order.
    bool IsEqual(const TreeNode* other) const;
    void Accept(class TreeNodeVisitor& visitor, TreeNode* parent, int depth);

    // The stored forms of typed values.
    static Kel::String IntText(int value);
    static Kel::String LongText(long value);
    static Kel::String FloatText(float value);
    static Kel::String BoolText(bool value);
    static int ParseInt(const Kel::String& text);
    static long ParseLong(const Kel::String& text);
    static float ParseFloat(const Kel::String& text);
    static bool ParseBool(const Kel::String& text);

private:
    TreeNodeList* EnsureChildren();

    Kel::String m_Label;
    Kel::String m_Value;
    TreeNodeList* m_Children;
};

// Walks a tree: Enter decides whether the children are visited; Leave always follows.
class TreeNodeVisitor
{
public:
    virtual ~TreeNodeVisitor() {}
    virtual bool Enter(TreeNode* node, TreeNode* parent, int depth) = 0;
    virtual void Leave(TreeNode* node, TreeNode* parent, int depth) = 0;
};

// Iterates the children of one node.
class TreeNodeChildIterator
{
public:
    explicit TreeNodeChildIterator(const TreeNode* node) : m_Node(node), m_Index(0) {}
    // The next child, or null (without advancing) at the end.
    TreeNode* Next();
    void Reset() { m_Index = 0; }

private:
    const TreeNode* m_Node;
    uint64_t m_Index;
};

// Thrown by a reader to end a label search; carries the value found.
class TreeNodeLabelFoundException : public std::exception
{
public:
    explicit TreeNodeLabelFoundException(const Kel::String& value) : value(value) {}
    Kel::String value;
};

// Thrown by a reader to end a sub-tree search; the catcher owns the node.
class TreeNodeSubTreeFoundException : public std::exception
{
public:
    explicit TreeNodeSubTreeFoundException(TreeNode* node) : node(node) {}
    TreeNode* node;
};
