#include "Projects/Quorvis/Xml/XMLUtils.h"

#include "Utils/OutFileStream.h"
#include "Utils/TextEncodings.h"

#include <sstream>
#include <string>

namespace XMLUtils {

namespace {

// The highest character ISO-8859-1 holds.
const wchar_t kLatin1Last = 0xFF;
// Open mode of the document file: out + binary.
const int kWriteOpenMode = static_cast<int>(std::ios_base::out | std::ios_base::binary);

void AppendReference(std::wstring& out, wchar_t c)
{
    out += L"&#";
    out += std::to_wstring(static_cast<unsigned long>(c));
    out += L';';
}

void AppendEscaped(std::wstring& out, const Kel::String& text, bool latin1, bool attribute)
{
    for (size_t i = 0; i < text.GetLength(); ++i)
    {
        wchar_t c = text[i];
        switch (c)
        {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\'': out += L"&apos;"; break;
            case L'\t':
            case L'\n':
            case L'\r':
                // A parser turns these into spaces inside an attribute value.
                if (attribute)
                    AppendReference(out, c);
                else
                    out += c;
                break;
            default:
                if (latin1 && static_cast<unsigned long>(c) > kLatin1Last)
                    AppendReference(out, c);
                else
                    out += c;
                break;
        }
    }
}

void WriteElement(std::wostream& stream, const XMLNode& node, size_t depth, bool latin1)
{
    std::wstring out(depth, L' ');
    out += L'<';
    out += node.GetLabel().c_str();
    for (const XMLAttribute& attribute : node.GetAttributes())
    {
        out += L' ';
        out += attribute.name.c_str();
        out += L"=\"";
        AppendEscaped(out, attribute.value, latin1, true);
        out += L'"';
    }
    if (node.GetChildCount() > 0)
    {
        out += L'>';
        AppendEscaped(out, node.GetText(), latin1, false);
        out += L'\n';
        stream << out;
        for (size_t i = 0; i < node.GetChildCount(); ++i)
            WriteElement(stream, *node.GetChildAt(i), depth + 1, latin1);
        stream << std::wstring(depth, L' ') << L"</" << node.GetLabel().c_str() << L">\n";
        return;
    }
    if (node.GetText().IsEmpty())
        out += L" />\n";
    else
    {
        out += L'>';
        AppendEscaped(out, node.GetText(), latin1, false);
        out += L"</";
        out += node.GetLabel().c_str();
        out += L">\n";
    }
    stream << out;
}

// One byte per character; what ISO-8859-1 lacks (only possible in names) becomes '?'.
std::string ToLatin1(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text)
        bytes += static_cast<unsigned long>(c) <= kLatin1Last ? static_cast<char>(c) : '?';
    return bytes;
}

} // namespace

bool XMLNodeLabelVisitor::Visit(const XMLNode* node, const XMLNode* parent, int depth)
{
    (void)parent;
    (void)depth;
    if (node->GetLabel() != m_Label)
        return true;
    m_Found = node;
    return false;
}

bool XMLNodeLabelNonConstVisitor::Visit(XMLNode* node, XMLNode* parent, int depth)
{
    (void)parent;
    (void)depth;
    if (node->GetLabel() != m_Label)
        return true;
    m_Found = node;
    return false;
}

namespace {

template <typename Node, typename Visitor>
bool TraverseFrom(Node* node, Node* parent, Visitor& visitor, int depth)
{
    bool result = visitor.Visit(node, parent, depth);
    for (size_t i = 0; result && i < node->GetChildCount(); ++i)
        result = TraverseFrom<Node, Visitor>(node->GetChildAt(i), node, visitor, depth + 1);
    visitor.Leave(node, parent, depth);
    return result;
}

} // namespace

bool Traverse(const XMLNode* node, XMLNodeVisitor& visitor)
{
    return node ? TraverseFrom<const XMLNode, XMLNodeVisitor>(node, nullptr, visitor, 0) : true;
}

bool Traverse(XMLNode* node, XMLNodeNonConstVisitor& visitor)
{
    return node ? TraverseFrom<XMLNode, XMLNodeNonConstVisitor>(node, nullptr, visitor, 0) : true;
}

const XMLNode* FindNodeByLabel(const XMLNode* root, const Kel::String& label)
{
    XMLNodeLabelVisitor visitor(label);
    Traverse(root, visitor);
    return visitor.GetFound();
}

XMLNode* FindNodeByLabel(XMLNode* root, const Kel::String& label)
{
    XMLNodeLabelNonConstVisitor visitor(label);
    Traverse(root, visitor);
    return visitor.GetFound();
}

Kel::String EscapeText(const Kel::String& text, bool latin1)
{
    std::wstring out;
    AppendEscaped(out, text, latin1, false);
    return Kel::String(out);
}

bool WriteDocumentText(std::wostream& stream, const XMLNode& root, const XMLWriteOptions& options)
{
    if (!stream.good())
        return false;
    stream << L"<?xml version=\"1.0\" encoding='" << (options.utf8 ? L"UTF-8" : L"ISO-8859-1") << L"' standalone='"
           << (options.standalone ? L"yes" : L"no") << L"' ?>\n";
    if (options.extraHeaderLine)
        stream << options.extraHeaderLine->c_str() << L"\n";
    WriteElement(stream, root, 0, !options.utf8);
    return stream.good();
}

bool WriteXMLDocument(const Kel::String& path, const XMLNode& root, const XMLWriteOptions& options)
{
    std::wostringstream text;
    if (!WriteDocumentText(text, root, options))
        return false;
    std::string bytes;
    if (options.utf8)
        bytes = StringToUTF8(Kel::String(text.str())).c_str();
    else
        bytes = ToLatin1(text.str());
    OutFileStream file(path, kWriteOpenMode);
    if (!file.IsGood())
        return false;
    file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.Flush();
    return file.IsGood();
}

} // namespace XMLUtils
