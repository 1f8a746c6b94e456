// One element of an XML document: its label, its attributes in document order, its
// character data and its child elements, which it owns.
#pragma once

#include "Utils/KelString.h"

#include <cstddef>
#include <vector>

struct XMLAttribute
{
    Kel::String name;
    Kel::String value;
};

typedef std::vector<XMLAttribute> XMLAttributeList;

class XMLNode
{
public:
    XMLNode();
    XMLNode(const Kel::String& label, const Kel::String& text, const XMLAttributeList& attributes);
    ~XMLNode();
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    const Kel::String& GetLabel() const { return m_Label; }
    void SetLabel(const Kel::String& label) { m_Label = label; }
    const Kel::String& GetText() const { return m_Text; }
    void SetText(const Kel::String& text) { m_Text = text; }
    const XMLAttributeList& GetAttributes() const { return m_Attributes; }
    XMLAttributeList& GetAttributes() { return m_Attributes; }

    size_t GetChildCount() const { return m_Children.size(); }
    XMLNode* GetChildAt(size_t index) const { return index < m_Children.size() ? m_Children[index] : nullptr; }

    // Both take ownership; null is ignored.
    void AppendChild(XMLNode* node);
    // Before the child at the position; a position past the end appends.
    void InsertChild(size_t position, XMLNode* node);
    // Deletes the node when it is one of this node's children.
    void RemoveChild(XMLNode* node);
    // Detaches the child at the position and hands it over; null when there is none.
    XMLNode* ReleaseChild(size_t index);

    // Attributes: the first with the name.
    const XMLAttribute* FindAttribute(const Kel::String& name) const;
    Kel::String GetAttribute(const Kel::String& name, const Kel::String& defaultValue) const;
    // Read as StringUtils::ParseInt does (white space removed, "0x" hexadecimal).
    int GetAttributeInt(const Kel::String& name, int defaultValue) const;
    // "true" in any case, or exactly "1".
    bool GetAttributeBool(const Kel::String& name, bool defaultValue) const;

    // Children: the first with the label.
    const XMLNode* FindChild(const Kel::String& label) const;
    XMLNode* FindChild(const Kel::String& label);
    Kel::String GetChildText(const Kel::String& label, const Kel::String& defaultValue) const;
    int GetChildInt(const Kel::String& label, int defaultValue) const;
    // "true" in any case, exactly "1" or exactly "yes".
    bool GetChildBool(const Kel::String& label, bool defaultValue) const;
    // The first child with an attribute of that name and value.
    XMLNode* FindChildWithAttribute(const Kel::String& name, const Kel::String& value) const;

    // The own text as a decimal integer (0 when it is none).
    int GetTextInt() const;
    // An integer text: not 0; otherwise "true" or "yes" in any case.
    bool GetTextBool() const;

private:
    Kel::String m_Label;
    XMLAttributeList m_Attributes;
    Kel::String m_Text;
    std::vector<XMLNode*> m_Children;
};
