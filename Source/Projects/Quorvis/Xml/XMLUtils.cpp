#include "Projects/Quorvis/Xml/XMLUtils.h"

#include "Utils/OutFileStream.h"
#include "Utils/TextEncodings.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace XMLUtils {

namespace {

// The highest character ISO-8859-1 holds.
const char32_t kLatin1Last = 0xFF;
// Open mode of the document file: out + binary.
const int kWriteOpenMode = static_cast<int>(std::ios_base::out | std::ios_base::binary);

// What stands for a character that XML cannot hold (a control character, a lone
// surrogate, U+FFFE, U+FFFF): a document must stay well-formed whatever the text.
const char32_t kUnholdable = 0xFFFD;
// What stands for a character that no name may hold (or that ISO-8859-1 lacks there).
const wchar_t kNameStandIn = L'_';
// Elements are indented one space per level up to this depth, and no further: the
// indentation of a very deep tree would otherwise grow with the square of its depth.
const size_t kMaxIndent = 64;

void AppendReference(std::wstring& out, char32_t c)
{
    out += L"&#";
    out += std::to_wstring(static_cast<unsigned long>(c));
    out += L';';
}

// The Char production of XML 1.0.
bool IsXMLChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The NameStartChar and NameChar productions of XML 1.0 (fifth edition).
bool IsNameStartChar(char32_t c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name exactly as written when it is one; otherwise each character that cannot
// stand where it is becomes '_' (an empty name is "_"), so that no label or attribute
// name adds markup.
void AppendName(std::wstring& out, const Kel::String& name, bool latin1)
{
    if (name.IsEmpty())
        out += kNameStandIn;
    bool first = true;
    for (size_t i = 0; i < name.GetLength(); first = false)
    {
        const char32_t c = NextCodePoint(name.c_str(), name.GetLength(), i, kUnholdable);
        const bool fits = (first ? IsNameStartChar(c) : IsNameChar(c)) && (!latin1 || c <= kLatin1Last);
        out += fits ? static_cast<wchar_t>(c) : kNameStandIn;
    }
}

void AppendEscaped(std::wstring& out, const Kel::String& text, bool latin1, bool attribute)
{
    for (size_t i = 0; i < text.GetLength();)
    {
        char32_t c = NextCodePoint(text.c_str(), text.GetLength(), i, kUnholdable);
        if (!IsXMLChar(c))
            c = kUnholdable;
        switch (c)
        {
            case U'&': out += L"&amp;"; break;
            case U'<': out += L"&lt;"; break;
            case U'>': out += L"&gt;"; break;
            case U'"': out += L"&quot;"; break;
            case U'\'': out += L"&apos;"; break;
            case U'\r':
                // A parser reads a written CR as a line feed.
                AppendReference(out, c);
                break;
            case U'\t':
            case U'\n':
                // A parser turns these into spaces inside an attribute value.
                if (attribute)
                    AppendReference(out, c);
                else
                    out += static_cast<wchar_t>(c);
                break;
            default:
                if (latin1 && c > kLatin1Last)
                    AppendReference(out, c);
                else
                    out += static_cast<wchar_t>(c);
                break;
        }
    }
}

void AppendStartTag(std::wstring& out, const XMLNode& node, size_t depth, bool latin1)
{
    out.append(std::min(depth, kMaxIndent), L' ');
    out += L'<';
    AppendName(out, node.GetLabel(), latin1);
    for (const XMLAttribute& attribute : node.GetAttributes())
    {
        out += L' ';
        AppendName(out, attribute.name, latin1);
        out += L"=\"";
        AppendEscaped(out, attribute.value, latin1, true);
        out += L'"';
    }
}

void AppendEndTag(std::wstring& out, const XMLNode& node, size_t depth, bool latin1)
{
    out.append(std::min(depth, kMaxIndent), L' ');
    out += L"</";
    AppendName(out, node.GetLabel(), latin1);
    out += L">\n";
}

// Writes the tree with a stack of its open elements, not a call per level: a tree
// of any depth is written in constant stack space.
void WriteElement(std::wostream& stream, const XMLNode& root, bool latin1)
{
    struct Open
    {
        const XMLNode* node;
        size_t nextChild;
    };
    std::vector<Open> open;
    const XMLNode* next = &root;
    std::wstring out;
    while (next || !open.empty())
    {
        out.clear();
        if (next)
        {
            const XMLNode& node = *next;
            next = nullptr;
            AppendStartTag(out, node, open.size(), latin1);
            if (node.GetChildCount() > 0)
            {
                out += L'>';
                AppendEscaped(out, node.GetText(), latin1, false);
                out += L'\n';
                open.push_back(Open{&node, 0});
            }
            else if (node.GetText().IsEmpty())
                out += L" />\n";
            else
            {
                out += L'>';
                AppendEscaped(out, node.GetText(), latin1, false);
                AppendEndTag(out, node, 0, latin1);
            }
        }
        else
        {
            Open& top = open.back();
            if (top.nextChild < top.node->GetChildCount())
            {
                next = top.node->GetChildAt(top.nextChild++);
                continue;
            }
            const XMLNode* node = top.node;
            open.pop_back();
            AppendEndTag(out, *node, open.size(), latin1);
        }
        stream << out;
    }
}

// One byte per character; what ISO-8859-1 lacks (only possible in the extra header
// line) becomes '?'.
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

// Pre-order with a stack of the open nodes, not a call per level: a tree of any depth
// is walked in constant stack space, with the visits and leaves of the recursive walk.
template <typename Node, typename Visitor>
bool TraverseFrom(Node* root, Visitor& visitor)
{
    struct Open
    {
        Node* node;
        Node* parent;
        int depth;
        size_t nextChild;
    };
    bool result = visitor.Visit(root, nullptr, 0);
    std::vector<Open> open{Open{root, nullptr, 0, 0}};
    while (!open.empty())
    {
        Open& top = open.back();
        if (result && top.nextChild < top.node->GetChildCount())
        {
            Node* child = top.node->GetChildAt(top.nextChild++);
            const Open entry{child, top.node, top.depth + 1, 0};
            result = visitor.Visit(child, entry.parent, entry.depth);
            open.push_back(entry);
            continue;
        }
        visitor.Leave(top.node, top.parent, top.depth);
        open.pop_back();
    }
    return result;
}

} // namespace

bool Traverse(const XMLNode* node, XMLNodeVisitor& visitor)
{
    return node ? TraverseFrom<const XMLNode, XMLNodeVisitor>(node, visitor) : true;
}

bool Traverse(XMLNode* node, XMLNodeNonConstVisitor& visitor)
{
    return node ? TraverseFrom<XMLNode, XMLNodeNonConstVisitor>(node, visitor) : true;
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
    WriteElement(stream, root, !options.utf8);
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
