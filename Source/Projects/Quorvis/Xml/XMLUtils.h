// Walking XMLNode trees, finding nodes by label, and writing a tree as an XML document.
#pragma once

#include "Projects/Quorvis/Xml/XMLNode.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <optional>
#include <ostream>

namespace XMLUtils {

class XMLNodeVisitor
{
public:
    virtual ~XMLNodeVisitor() {}
    // False ends the walk (after Leave of each node still open).
    virtual bool Visit(const XMLNode* node, const XMLNode* parent, int depth) = 0;
    virtual void Leave(const XMLNode* node, const XMLNode* parent, int depth)
    {
        (void)node;
        (void)parent;
        (void)depth;
    }
};

class XMLNodeNonConstVisitor
{
public:
    virtual ~XMLNodeNonConstVisitor() {}
    virtual bool Visit(XMLNode* node, XMLNode* parent, int depth) = 0;
    virtual void Leave(XMLNode* node, XMLNode* parent, int depth)
    {
        (void)node;
        (void)parent;
        (void)depth;
    }
};

// Stops at the first node whose label equals the wanted one.
class XMLNodeLabelVisitor : public XMLNodeVisitor
{
public:
    explicit XMLNodeLabelVisitor(const Kel::String& label) : m_Label(label) {}
    bool Visit(const XMLNode* node, const XMLNode* parent, int depth) override;
    const XMLNode* GetFound() const { return m_Found; }

private:
    Kel::String m_Label;
    const XMLNode* m_Found = nullptr;
};

class XMLNodeLabelNonConstVisitor : public XMLNodeNonConstVisitor
{
public:
    explicit XMLNodeLabelNonConstVisitor(const Kel::String& label) : m_Label(label) {}
    bool Visit(XMLNode* node, XMLNode* parent, int depth) override;
    XMLNode* GetFound() const { return m_Found; }

private:
    Kel::String m_Label;
    XMLNode* m_Found = nullptr;
};

// Pre-order from the node (depth 0); returns false when a visit ended the walk.
bool Traverse(const XMLNode* node, XMLNodeVisitor& visitor);
bool Traverse(XMLNode* node, XMLNodeNonConstVisitor& visitor);

// The first node in pre-order (the root first) with exactly that label, or null.
const XMLNode* FindNodeByLabel(const XMLNode* root, const Kel::String& label);
XMLNode* FindNodeByLabel(XMLNode* root, const Kel::String& label);

struct XMLWriteOptions
{
    uint8_t utf8 = 1;       // UTF-8; clear: ISO-8859-1
    uint8_t standalone = 1; // standalone='yes'
    std::optional<Kel::String> extraHeaderLine;
};

// Text and attribute values with the XML entities escaped. For ISO-8859-1 output,
// characters beyond U+00FF become character references. A character that XML cannot
// hold (a control character, a lone surrogate, U+FFFE, U+FFFF) is written as U+FFFD,
// and a carriage return as a reference, so the text reads back as it was written.
// Labels and attribute names are written as they are when they are XML names; a
// character that cannot stand in a name becomes '_'.
Kel::String EscapeText(const Kel::String& text, bool latin1);

// The declaration, the extra line and the tree (of any depth), one element per line
// indented by its depth (at most 64 spaces); false when the stream was already failed
// or failed while writing.
bool WriteDocumentText(std::wostream& stream, const XMLNode& root, const XMLWriteOptions& options);
// The document written to the file (created or emptied) in UTF-8 or ISO-8859-1.
bool WriteXMLDocument(const Kel::String& path, const XMLNode& root, const XMLWriteOptions& options);

} // namespace XMLUtils
