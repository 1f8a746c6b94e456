/*
 * Holds one element of an XML tree: a label, attributes, text and child nodes. A parent owns its
 * children through raw pointers; adding a node hands it over, releasing one gives it back, and
 * removing or destroying deletes it. Lookups scan in order and take the first match, and their
 * defaults stand in only for something missing, not for a value that is empty or does not parse.
 */
#include "Projects/Quorvis/Xml/XMLNode.h"

#include "Utils/StringParsing.h"
#include "Utils/TDeleterHelper.h"

#include <algorithm>

namespace {

void DeleteNode(XMLNode* node)
{
    TDeleterHelper<XMLNode> holder(node);
}

// Anything but "true" in any case or exactly "1" is false, "yes" included; GetChildBool adds that
// word itself.
bool IsTrueText(const Kel::String& text)
{
    return text.EqualsNoCase(L"true") || text == Kel::String(L"1");
}

} // namespace

XMLNode::XMLNode()
{
}

XMLNode::XMLNode(const Kel::String& label, const Kel::String& text, const XMLAttributeList& attributes) :
    m_Label(label),
    m_Attributes(attributes),
    m_Text(text)
{
}

XMLNode::~XMLNode()
{
    // The whole sub-tree goes without a stack frame per level: each node is emptied of
    // its children before it is deleted, so no destructor below this one recurses.
    std::vector<XMLNode*> pending;
    pending.swap(m_Children);
    while (!pending.empty())
    {
        XMLNode* node = pending.back();
        pending.pop_back();
        // The grandchildren must be taken over before the node goes. For a root with child b that
        // holds d, pending is first {b}, then {d}, then empty.
        pending.insert(pending.end(), node->m_Children.begin(), node->m_Children.end());
        // Without this the destructor of node would delete the same children that are now in
        // pending.
        node->m_Children.clear();
        DeleteNode(node);
    }
}

// Takes ownership, so the node must not have another owner. Null is ignored, which keeps the list
// free of null entries that the lookups would dereference.
void XMLNode::AppendChild(XMLNode* node)
{
    if (node)
        m_Children.push_back(node);
}

void XMLNode::InsertChild(size_t position, XMLNode* node)
{
    if (!node)
        return;
    if (position > m_Children.size())
        position = m_Children.size();
    m_Children.insert(m_Children.begin() + static_cast<std::ptrdiff_t>(position), node);
}

// Looks among the direct children by pointer, not by content. On a match the node and its sub-tree
// are deleted, so the caller's pointer is no longer valid.
void XMLNode::RemoveChild(XMLNode* node)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), node);
    if (it == m_Children.end() || !node)
        return;
    m_Children.erase(it);
    DeleteNode(node);
}

// The caller becomes the owner and must delete the node. Later children move down by one index.
XMLNode* XMLNode::ReleaseChild(size_t index)
{
    if (index >= m_Children.size())
        return nullptr;
    XMLNode* node = m_Children[index];
    m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(index));
    return node;
}

// The pointer refers into m_Attributes and holds only while that list is unchanged.
const XMLAttribute* XMLNode::FindAttribute(const Kel::String& name) const
{
    for (const XMLAttribute& attribute : m_Attributes)
        if (attribute.name == name)
            return &attribute;
    return nullptr;
}

Kel::String XMLNode::GetAttribute(const Kel::String& name, const Kel::String& defaultValue) const
{
    const XMLAttribute* attribute = FindAttribute(name);
    return attribute ? attribute->value : defaultValue;
}

int XMLNode::GetAttributeInt(const Kel::String& name, int defaultValue) const
{
    const XMLAttribute* attribute = FindAttribute(name);
    return attribute ? StringUtils::ParseInt(attribute->value) : defaultValue;
}

bool XMLNode::GetAttributeBool(const Kel::String& name, bool defaultValue) const
{
    const XMLAttribute* attribute = FindAttribute(name);
    return attribute ? IsTrueText(attribute->value) : defaultValue;
}

const XMLNode* XMLNode::FindChild(const Kel::String& label) const
{
    for (const XMLNode* child : m_Children)
        if (child->m_Label == label)
            return child;
    return nullptr;
}

// Casting the const away is sound because this overload runs only on a node that is not const.
XMLNode* XMLNode::FindChild(const Kel::String& label)
{
    return const_cast<XMLNode*>(static_cast<const XMLNode*>(this)->FindChild(label));
}

Kel::String XMLNode::GetChildText(const Kel::String& label, const Kel::String& defaultValue) const
{
    const XMLNode* child = FindChild(label);
    return child ? child->m_Text : defaultValue;
}

int XMLNode::GetChildInt(const Kel::String& label, int defaultValue) const
{
    const XMLNode* child = FindChild(label);
    return child ? StringUtils::ParseInt(child->m_Text) : defaultValue;
}

bool XMLNode::GetChildBool(const Kel::String& label, bool defaultValue) const
{
    const XMLNode* child = FindChild(label);
    if (!child)
        return defaultValue;
    // Only a lower-case "yes" counts here, unlike in GetTextBool.
    return IsTrueText(child->m_Text) || child->m_Text == Kel::String(L"yes");
}

XMLNode* XMLNode::FindChildWithAttribute(const Kel::String& name, const Kel::String& value) const
{
    for (XMLNode* child : m_Children)
    {
        const XMLAttribute* attribute = child->FindAttribute(name);
        if (attribute && attribute->value == value)
            return child;
    }
    return nullptr;
}

int XMLNode::GetTextInt() const
{
    return m_Text.ToInt();
}

bool XMLNode::GetTextBool() const
{
    // Checks the digits instead of converting, so a number too long for an int cannot overflow; a
    // sign is skipped, which makes "-0" false.
    if (StringUtils::IsInteger(m_Text))
    {
        // Any digit but 0 makes the number non-zero, however long it is.
        for (size_t i = 0; i < m_Text.GetLength(); ++i)
            if (m_Text[i] >= L'1' && m_Text[i] <= L'9')
                return true;
        return false;
    }
    return m_Text.EqualsNoCase(L"true") || m_Text.EqualsNoCase(L"yes");
}
