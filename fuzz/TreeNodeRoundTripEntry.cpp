#include "FuzzEntries.h"

#include "Utils/AnsiString.h"
#include "Utils/COutStream.h"
#include "Utils/KelString.h"
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeFiles.h"
#include "Utils/TreeNodeReader.h"
#include "Utils/TreeNodeTextTokenizer.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kTarget[] = "tree_node_round_trip";

// Bounds of a generated tree: enough for every shape, small enough to stay fast, and
// below the readers' nesting limit.
const size_t kMaxNodes = 200;
const size_t kMaxDepth = 40;
const size_t kMaxTextLength = 12;

// Characters worth meeting often: syntax of the text form, name characters, white
// space, Windows-1252 and beyond, symbol-font characters whose low byte is syntax,
// byte-order marks, supplementary characters (also whose low 16 bits are syntax) and
// surrogates on their own.
const char32_t kPalette[] = {
    U'a',    U'Z',    U'0',    U'_',    U'-',    U'.',     U'/',   U'\\',  U'~',   U' ',   U'\t',    U'\n',  U'\r',
    U'"',    U'{',    U'}',    U'=',    U'?',    0x00E9,   0x00FE, 0x00FF, 0x20AC, 0x0101, 0x3042,   0x00A0, 0x2028,
    0x0085,  0x0081,  0xF000,  0xF022,  0xF041,  0xF07B,   0xF07D, 0xF081, 0xF0E9, 0xFEFF, 0xFFFE,   0xFFFF, 0xFFFD,
    0x10022, 0x1007B, 0x1007D, 0x1F600, 0x10400, 0x10FFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x110000,
};
const size_t kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);
// A character byte below this picks from the palette; from it on, three more bytes give any value.
const uint8_t kAnyValueMark = 0xF0;

class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_Position >= m_Size; }
    uint8_t Next() { return m_Position < m_Size ? m_Data[m_Position++] : 0; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

Kel::String NextText(Input& input)
{
    const size_t length = input.Next() % (kMaxTextLength + 1);
    std::wstring text;
    for (size_t i = 0; i < length && !input.AtEnd(); ++i)
    {
        const uint8_t pick = input.Next();
        char32_t c = kPalette[pick % kPaletteSize];
        if (pick >= kAnyValueMark)
            c = (char32_t(input.Next()) << 16 | char32_t(input.Next()) << 8 | input.Next()) & 0x1FFFFF;
        if (c != 0) // a string ends at its first NUL
            text += static_cast<wchar_t>(c);
    }
    return Kel::String(text);
}

// The tree the input describes: a walk that opens a child, closes the current node,
// or sets the current node's label or value.
std::unique_ptr<TreeNode> MakeTree(Input& input)
{
    std::unique_ptr<TreeNode> root(new TreeNode);
    std::vector<TreeNode*> open{root.get()};
    size_t nodes = 1;
    while (!input.AtEnd())
    {
        switch (input.Next() % 4)
        {
            case 0:
                if (nodes < kMaxNodes && open.size() < kMaxDepth)
                {
                    TreeNode* child = new TreeNode;
                    open.back()->AddChild(child);
                    open.push_back(child);
                    ++nodes;
                }
                break;
            case 1:
                if (open.size() > 1)
                    open.pop_back();
                break;
            case 2: open.back()->SetLabel(NextText(input)); break;
            default: open.back()->SetValue(NextText(input)); break;
        }
    }
    return root;
}

// The stored forms, and what each keeps of a character. The expectation is worked out
// here from the code page itself, not from the writer's tables.
enum Form
{
    TEXT_8,
    TEXT_16,
    TEXT_32,
    BINARY_1,
    BINARY_2,
    FORM_COUNT
};

bool IsText(Form form)
{
    return form == TEXT_8 || form == TEXT_16 || form == TEXT_32;
}

bool IsEightBit(Form form)
{
    return form == TEXT_8 || form == BINARY_1;
}

// What Windows-1252 gives back for c: c when it has a byte for it; a symbol-font
// character (U+F000..U+F0FF) goes out as its low byte and reads as that byte's
// character; 0 when nothing reads back; '?' otherwise.
char32_t ThroughWindows1252(char32_t c)
{
    if (c >= 0xF000 && c <= 0xF0FF)
    {
        const char byte[2] = {static_cast<char>(c & 0xFF), 0};
        const Kel::String back(byte, 0);
        return back.IsEmpty() ? 0 : static_cast<char32_t>(back[0]);
    }
    const wchar_t one[2] = {static_cast<wchar_t>(c), 0};
    const AnsiString bytes(one, 0);
    if (bytes.GetLength() != 1)
        return U'?';
    const Kel::String back(bytes.c_str(), 0);
    return back.GetLength() == 1 && static_cast<char32_t>(back[0]) == c ? c : U'?';
}

char32_t Expected(char32_t c, Form form, bool label)
{
    char32_t kept = IsEightBit(form) ? ThroughWindows1252(c) : c;
    if (label && IsText(form))
        return IsTreeNodeNameChar(static_cast<int>(kept)) ? kept : U'_';
    if (kept == 0 || (form == TEXT_8 && kept == U'"' && c != U'"'))
        return U'?';
    return kept;
}

Kel::String ExpectedText(const Kel::String& text, Form form, bool label)
{
    std::wstring out;
    const size_t length = text.GetLength();
    for (size_t i = 0; i < length; ++i)
    {
        char32_t c = static_cast<char32_t>(text[i]);
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = U'?';
        out += static_cast<wchar_t>(Expected(c, form, label));
    }
    return Kel::String(out);
}

std::unique_ptr<TreeNode> ExpectedTree(const TreeNode& node, Form form)
{
    std::unique_ptr<TreeNode> copy(
        new TreeNode(ExpectedText(node.GetLabel(), form, true), ExpectedText(node.GetValue(), form, false)));
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        copy->AddChild(ExpectedTree(*node.GetChildAt(i), form).release());
    return copy;
}

std::unique_ptr<LoadedTreeNode> ThroughForm(const TreeNode& tree, Form form)
{
    if (form == TEXT_32)
        return std::unique_ptr<LoadedTreeNode>(ReadTreeNodeFromText(TreeNodeToText(tree)));
    std::ostringstream out;
    COutStream stream(&out);
    WriteTreeNode(tree, stream, 0, form == BINARY_1 || form == BINARY_2, form == TEXT_16 || form == BINARY_2);
    const std::string bytes = out.str();
    return std::unique_ptr<LoadedTreeNode>(ReadTreeNodeFromMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
}

} // namespace

namespace FuzzEntries {

int TreeNodeRoundTrip(const uint8_t* data, size_t size)
{
    Input input(data, size);
    const std::unique_ptr<TreeNode> tree = MakeTree(input);
    for (int f = 0; f < FORM_COUNT; ++f)
    {
        const Form form = static_cast<Form>(f);
        std::unique_ptr<LoadedTreeNode> back = ThroughForm(*tree, form);
        if (!back)
            Fail(kTarget, "a written tree does not read back");
        if (!back->IsEqual(ExpectedTree(*tree, form).get()))
            Fail(kTarget, "a written tree reads back as another tree");
    }
    return 0;
}

} // namespace FuzzEntries
