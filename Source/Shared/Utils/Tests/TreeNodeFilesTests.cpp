/*
 * Builds trees of labelled nodes, writes them as text or binary in 8-bit or 16-bit characters,
 * reads them back and compares. N builds a tree, Written turns it into bytes and FromBytes reads
 * bytes, while ThroughForm joins the two for each stored form. Readers answer bad input with a
 * null tree and lines in the assertion log, so the failing cases run under a DebugLines object and
 * compare its messages as well. Other tests go through real files in the temporary folder, through
 * streams and through a resource provider.
 */
#include "RecordingLogger.h"

#include "TestSupport/TempEnv.h"
#include "Utils/ByteBuffer.h"
#include "Utils/CInStream.h"
#include "Utils/COutStream.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/ResId.h"
#include "Utils/TreeNode.h"
#include "Utils/TreeNodeFiles.h"
#include "Utils/TreeNodeSource.h"
#include "Utils/TreeNodeTextTokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Everything the readers give the debug log, message texts only.
class DebugLines
{
public:
    // Has to be constructed before the read under test, because the logger that writes to m_Raw is
    // installed here and earlier lines are not caught.
    DebugLines()
    {
        InstallLogger(LoggerSlot::ASSERTION, new RecordingLogger(m_Raw));
        // Changes one switch in a copy of the current flags, so the other switches keep their
        // setting.
        ErrorHandlingFlags flags = GetErrorHandlingFlags();
        flags.LogAsserts = true;
        SetErrorHandlingFlags(flags);
    }
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> messages;
        for (const std::wstring& line : m_Raw)
        {
            // Steps past three bars and keeps the rest: for "a|b|c|text" cut goes 2, 4, 6 and
            // leaves "text". Bars inside the message itself survive. A raw line must hold at least
            // three bars, as a failed find would wrap cut to 0 and start over.
            size_t cut = 0;
            for (int bars = 0; bars < 3; ++bars)
                cut = line.find(L'|', cut) + 1;
            messages.push_back(line.substr(cut));
        }
        return messages;
    }
    // Lines pile up from one call to the next, so a test that checks a second call on its own
    // clears them first.
    void Clear() { m_Raw.clear(); }

private:
    std::vector<std::wstring> m_Raw;
};

// The names are fixed, so tests that use the same name overwrite each other's file.
std::string TempPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/" + name;
}

// Each byte becomes one character with no decoding, which is right for ASCII only.
Kel::String Wide(const std::string& ascii)
{
    return Kel::String(std::wstring(ascii.begin(), ascii.end()));
}

std::wstring W(const Kel::String& text)
{
    return std::wstring(text.c_str(), text.GetLength());
}

// The reader hands over a raw pointer that the caller must delete, null when the read fails. The
// length is passed along because the binary forms and 16-bit text hold zero bytes, where a C
// string would end.
std::unique_ptr<LoadedTreeNode> FromBytes(const std::string& bytes)
{
    return std::unique_ptr<LoadedTreeNode>(ReadTreeNodeFromMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// The two flags select one of the four byte forms; the 0 is the nesting level of the root.
std::string Written(const TreeNode& node, bool binary, bool unicode)
{
    std::ostringstream out;
    COutStream stream(&out);
    WriteTreeNode(node, stream, 0, binary, unicode);
    return out.str();
}

// A (label, value) node with children.
TreeNode* N(const wchar_t* label, const wchar_t* value, std::vector<TreeNode*> children = {})
{
    TreeNode* node = new TreeNode(label, value);
    // The new node takes over its children, so a caller has only the returned root to delete.
    for (TreeNode* child : children)
        node->AddChild(child);
    return node;
}

// Takes ints so that values such as 0xFF need no cast at each use, and returns a std::string, in
// which zeros count as content.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

} // namespace

// Sources

TEST(TreeNodeSourceTests, KindsReadBytesAndStopAtTheEnd)
{
    // A text source yields the raw wchar_t units, four bytes each here, with no mark in front and
    // no terminator after: one read of four bytes gives the letter and reaches the end.
    TreeNodeSource text(Kel::String(L"A"));
    uint32_t unit = 0;
    ASSERT_TRUE(text.Read(&unit, sizeof unit));
    EXPECT_EQ(uint32_t(L'A'), unit);
    EXPECT_TRUE(text.AtEnd());

    const char data[] = "abc";
    TreeNodeSource memory(data, 3);
    char destination[8];
    // The fill shows which bytes a short read leaves alone.
    std::memset(destination, 'z', sizeof destination);
    // Asking for 8 of 3 bytes still succeeds. Read fails only when nothing at all is left, so a
    // caller that needs to know how much came has to compare positions.
    ASSERT_TRUE(memory.Read(destination, 8));
    EXPECT_EQ(std::string("abczzzzz"), std::string(destination, 8));
    EXPECT_EQ(3u, memory.GetPosition());
    EXPECT_FALSE(memory.Read(destination, 1));
    memory.Rewind();
    memory.Skip(2);
    ASSERT_TRUE(memory.Read(destination, 1));
    EXPECT_EQ('c', destination[0]);

    TreeNodeSource empty(data, 0);
    EXPECT_TRUE(empty.AtEnd());
    // A negative length counts as no data instead of turning into a huge unsigned size.
    TreeNodeSource negative(data, -5);
    EXPECT_TRUE(negative.AtEnd());

    ByteBuffer buffer("xy", 2);
    TreeNodeSource copied(buffer);
    // The source must have its own copy of the bytes, or clearing the buffer would take them away.
    buffer.Clear();
    ByteBuffer into;
    // The number is an upper limit: with 2 bytes left, asking for 1000 gives 2.
    ASSERT_TRUE(copied.ReadIntoBuffer(into, 1000));
    EXPECT_EQ(2, into.GetLength());
    EXPECT_FALSE(copied.ReadIntoBuffer(into, 1));
}

TEST(TreeNodeSourceTests, StreamRewindsAfterItsEnd)
{
    std::istringstream in("pq");
    CInStream stream(&in);
    TreeNodeSource source(&stream, Kel::String(L"name"));
    char bytes[4] = {0, 0, 0, 0};
    ASSERT_TRUE(source.Read(bytes, 4));
    EXPECT_EQ('q', bytes[1]);
    EXPECT_TRUE(source.AtEnd());
    EXPECT_FALSE(source.Read(bytes, 1));
    // Reading to the end leaves a standard stream in its end state, in which further reads fail,
    // so Rewind has to clear that state as well as move the position.
    source.Rewind();
    ASSERT_TRUE(source.Read(bytes, 1));
    EXPECT_EQ('p', bytes[0]);
    source.Rewind();
    ByteBuffer into;
    // A limit of nearly 4 GB on a two-byte stream has to give just the two bytes.
    ASSERT_TRUE(source.ReadIntoBuffer(into, 0xFFFFFFFFull));
    EXPECT_EQ(2, into.GetLength());
}

// Text form

TEST(TreeNodeTextTests, WritesTheExactLayoutAndReadsItBack)
{
    std::unique_ptr<TreeNode> tree(N(L"A", L"", {N(L"B", L"say \"hi\"", {N(L"C", L"")})}));
    // One tab for each level, braces on lines of their own, no quotes for an empty value, and each
    // quote inside a value doubled. The layout is compared exactly because it is what ends up in
    // files.
    const std::wstring expected = L"A\n{\n\tB \"say \"\"hi\"\"\"\n\t{\n\t\tC\n\t}\n}\n";
    EXPECT_EQ(expected, W(TreeNodeToText(*tree)));
    std::unique_ptr<LoadedTreeNode> back(ReadTreeNodeFromText(Kel::String(expected)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsEqual(tree.get()));

    std::unique_ptr<TreeNode> window(N(L"Window", L"a\"b", {N(L"X", L"3")}));
    EXPECT_EQ(std::string("Window \"a\"\"b\"\n{\n\tX \"3\"\n}\n"), Written(*window, false, false));

    // A value without children is one line; an empty child list writes no braces.
    TreeNode leaf(L"L", L"v");
    leaf.AddChild(new TreeNode(L"gone"));
    // Leaves a node that once had children but now has none.
    leaf.DeleteChildren();
    EXPECT_EQ(std::wstring(L"L \"v\"\n"), W(TreeNodeToText(leaf)));
    Kel::String indented(L">");
    // Adds to the text it is given, so the ">" stays in front, and indents by the level passed in,
    // here two tabs.
    WriteTreeNodeText(leaf, indented, 2);
    EXPECT_EQ(std::wstring(L">\t\tL \"v\"\n"), W(indented));
    // Doubles the quotes inside the value; the enclosing pair is not added here.
    EXPECT_EQ(std::wstring(L"a\"\"b\"\""), W(QuoteTreeNodeValue(L"a\"b\"")));
}

TEST(TreeNodeTextTests, ReadsTheGrammar)
{
    // A node with no label is written as a space and its quoted value, or as an empty line before
    // its list. The space keeps the value from being read as that of the node before it. Inside
    // quotes four quotes in a row stand for two, and names may hold . / - _ ~ and the backslash.
    struct
    {
        const char* text;
        const wchar_t* expected; // the tree written back as text
    } cases[] = {
        {"A \"1\"\n", L"A \"1\"\n"},
        {"\"v\" { B }", L" \"v\"\n{\n\tB\n}\n"},
        {"R { A B }", L"R\n{\n\tA\n\tB\n}\n"},
        {"R { \"a\"\"\"\"b\" }", L"R\n{\n\t \"a\"\"\"\"b\"\n}\n"},
        {"1.2/a-b_c~d\\e", L"1.2/a-b_c~d\\e\n"},
        {"R { A { B \"1\" } C }\r\n\t \n", L"R\n{\n\tA\n\t{\n\t\tB \"1\"\n\t}\n\tC\n}\n"},
        {"{ A }", L"\n{\n\tA\n}\n"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<LoadedTreeNode> tree = FromBytes(c.text);
        ASSERT_TRUE(tree) << c.text;
        EXPECT_EQ(std::wstring(c.expected), W(TreeNodeToText(*tree))) << c.text;
        // 8-bit text carries no mark, so neither flag is set.
        EXPECT_FALSE(tree->isBinary);
        EXPECT_FALSE(tree->isUnicode);
    }
}

TEST(TreeNodeTextTests, EveryParserMessageWithItsLine)
{
    struct
    {
        std::string text;
        const wchar_t* message;
    } cases[] = {
        {"A {\n B \"x\"", L"Expected right brace parsing sub-list at line 1 - current text "},
        {"A \"x", L"Unexpected EOF in text string at line 0 - current text x"},
        {"A =3", L"Expected ~ _ or alpha numeric character at line 0 - current text "},
        {"A \"t\" }", L"Unexpected right brace parsing text after label - no parent node at line 0 - current text }"},
        {"A\n}", L"Unexpected right brace parsing after label - no parent node at line 1 - current text }"},
        {"\"t\" }", L"Unexpected right brace parsing text with no label - no parent node at line 0 - current text }"},
        {"}", L"Unexpected right brace parsing sublist with no label or text - no parent node at line 0 - current "
              L"text }"},
        {"A\r\n{\r\n=", L"Expected ~ _ or alpha numeric character at line 2 - current text "},
        {"A\r{\r=", L"Expected ~ _ or alpha numeric character at line 2 - current text "},
        {"A {\n\"" + std::string(80, 'q'), L"Unexpected EOF in text string at line 1 - current text "
                                           L"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
        // One root node: whatever follows it is an error, never a tree that reads well.
        {"A \"x\" \"y\"", L"Unexpected text after the root node at line 0 - current text y"},
        {"R { A }\ntrailing { ignored", L"Unexpected text after the root node at line 1 - current text trailing"},
        {"R { A } }", L"Unexpected text after the root node at line 0 - current text }"},
        {"R { A } =", L"Expected ~ _ or alpha numeric character at line 0 - current text "},
    };
    for (const auto& c : cases)
    {
        // A fresh object for each row keeps the messages of one row out of the next.
        DebugLines log;
        EXPECT_FALSE(FromBytes(c.text)) << c.text;
        // Two lines for each failure: the exact reason first, then the general one from the
        // reader.
        EXPECT_EQ((std::vector<std::wstring>{c.message, L"Could not read treenode"}), log.Messages()) << c.text;
    }

    // A file names itself in the message.
    std::string path = TempPath("broken.txt");
    TestSupport::WriteFile(path, "A\n\n{ B");
    DebugLines log;
    EXPECT_EQ(nullptr, LoadTreeNodeFile(Wide(path), Kel::String(), kTreeNodeFindValue));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"Expected right brace parsing sub-list in file " + W(Wide(path)) + L" line 2 - current text ",
                  L"Could not read treenode", L"Could not open configuration file " + W(Wide(path))}),
              log.Messages());
}

TEST(TreeNodeTextTests, EightBitAndSixteenBitCharacters)
{
    // U+0101 has no Windows-1252 byte; U+F0E9 stands for the byte E9; the euro sign has one.
    std::unique_ptr<TreeNode> tree(N(L"R", L"a\u0101b\uF0E9\u20ac"));
    // In the 8-bit form the character with no byte becomes a question mark, and U+F0E9 goes out as
    // E9, so it returns as the ordinary e-acute and not as itself.
    std::unique_ptr<LoadedTreeNode> narrow = FromBytes(Written(*tree, false, false));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(std::wstring(L"a?b\u00e9\u20ac"), W(narrow->GetValue()));

    std::string wide = Written(*tree, false, true);
    // The 16-bit form starts with the mark FF FE and stores the low byte first.
    EXPECT_EQ(Bytes({0xFF, 0xFE, 'R', 0}), wide.substr(0, 4));
    std::unique_ptr<LoadedTreeNode> back = FromBytes(wide);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isUnicode);
    EXPECT_EQ(tree->GetValue(), back->GetValue());

    // The same text with the other byte order.
    std::string bigEndian = Bytes({0xFE, 0xFF});
    // Starts after the two mark bytes and swaps each pair, so only the byte order differs from the
    // text that was written.
    for (size_t i = 2; i + 1 < wide.size(); i += 2)
        bigEndian += std::string{wide[i + 1], wide[i]};
    std::unique_ptr<LoadedTreeNode> swapped = FromBytes(bigEndian);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(tree->GetValue(), swapped->GetValue());
}

// Every stored form, and what it reads back.
enum class Form
{
    // The number is the width in bits of the characters that are read; TEXT_32 is wide text in
    // memory that is never turned into bytes. The binary forms are numbered by bytes per
    // character.
    TEXT_8,
    TEXT_16,
    TEXT_32,
    BINARY_1,
    BINARY_2
};

// Writes the tree in one form and reads it straight back. A null result means that the reader
// refused what the writer produced.
std::unique_ptr<LoadedTreeNode> ThroughForm(const TreeNode& tree, Form form)
{
    switch (form)
    {
        case Form::TEXT_8: return FromBytes(Written(tree, false, false));
        case Form::TEXT_16: return FromBytes(Written(tree, false, true));
        case Form::TEXT_32: return std::unique_ptr<LoadedTreeNode>(ReadTreeNodeFromText(TreeNodeToText(tree)));
        case Form::BINARY_1: return FromBytes(Written(tree, true, false));
        case Form::BINARY_2: return FromBytes(Written(tree, true, true));
    }
    return nullptr;
}

// The order matters: the next test pairs this array by index with its list of expected texts.
const Form kEveryForm[] = {Form::TEXT_8, Form::TEXT_16, Form::TEXT_32, Form::BINARY_1, Form::BINARY_2};

TEST(TreeNodeFormTests, NoCharacterOfALabelOrValueAddsStructureInAnyForm)
{
    // Each case is a child with a child of its own between two plain siblings, so that
    // a character read as syntax shows as a changed shape. The expected texts are what
    // each form can hold: '?' for a value character it cannot, '_' for a label
    // character that is no name character in a text form.
    struct Texts
    {
        std::wstring label, value;
    };
    struct Case
    {
        Texts given, text8, text16And32, binary1, binary2;
    };
    // Fits one element because wchar_t has 32 bits here, so half of a surrogate pair can stand
    // alone in a string.
    const std::wstring lone{wchar_t(0xD800)};
    const Texts syntax{L"Plain", L"a\"b{c}d \"\" \\ \t\r\n"}; // every form holds it
    // The columns are the input, then the result for 8-bit text, wide text, 8-bit binary and
    // 16-bit binary. The supplementary characters are chosen for their low halves: U+10022 ends in
    // 0022, the quote, and U+1007B in 007B, the open brace, so cutting them to 16 bits would turn
    // a value into syntax. Likewise U+F022 has the quote as its low byte, which 8-bit text must
    // replace but 8-bit binary, which stores lengths, can keep.
    const std::vector<Case> cases = {
        {syntax, syntax, syntax, syntax, syntax},
        // Supplementary characters: whole in the 16-bit forms, never their low 16 bits.
        {{L"V", L"\U00010022 B \"x\" { C }\U0001007B\U0001F600"},
         {L"V", L"? B \"x\" { C }??"},
         {L"V", L"\U00010022 B \"x\" { C }\U0001007B\U0001F600"},
         {L"V", L"? B \"x\" { C }??"},
         {L"V", L"\U00010022 B \"x\" { C }\U0001007B\U0001F600"}},
        // Symbol-font characters go out as their low byte in the 8-bit forms, unless
        // that byte would end the value or the text.
        {{L"S", L"\uF041\uF022\uF000\uF07B\uF07D\uF081"},
         {L"S", L"A??{}\u0081"},
         {L"S", L"\uF041\uF022\uF000\uF07B\uF07D\uF081"},
         {L"S", L"A\"?{}\u0081"},
         {L"S", L"\uF041\uF022\uF000\uF07B\uF07D\uF081"}},
        // Labels: only name characters in a text form, anything in the binary form.
        {{L"a b\"c{d}e=\U0001F600", L"1"},
         {L"a_b_c_d_e__", L"1"},
         {L"a_b_c_d_e__", L"1"},
         {L"a b\"c{d}e=?", L"1"},
         {L"a b\"c{d}e=\U0001F600", L"1"}},
        {{L"Gr\u00f6\u00dfe\u0101\U00010400", L"\u20ac"},
         {L"Gr\u00f6\u00dfe__", L"\u20ac"},
         {L"Gr\u00f6\u00dfe\u0101\U00010400", L"\u20ac"},
         {L"Gr\u00f6\u00dfe??", L"\u20ac"},
         {L"Gr\u00f6\u00dfe\u0101\U00010400", L"\u20ac"}},
        // A surrogate that is not half of a pair is no character in any form.
        {{L"L" + lone, L"v" + lone + L"\uFEFF\uFFFE"},
         {L"L_", L"v???"},
         {L"L_", L"v?\uFEFF\uFFFE"},
         {L"L?", L"v???"},
         {L"L?", L"v?\uFEFF\uFFFE"}},
    };
    for (const Case& c : cases)
    {
        // If a character ended the value early, the rest would be read as nodes, and the child
        // count or the value of After would change.
        TreeNode root(L"R", L"");
        root.AddChild(new TreeNode(L"Before", L"1"));
        root.AddChild(N(c.given.label.c_str(), c.given.value.c_str(), {N(L"Inner", L"2")}));
        root.AddChild(new TreeNode(L"After", L"3"));
        // In the order of kEveryForm; the 16-bit and the wide text share one expectation.
        const Texts* expected[] = {&c.text8, &c.text16And32, &c.text16And32, &c.binary1, &c.binary2};
        for (size_t f = 0; f < 5; ++f)
        {
            SCOPED_TRACE(testing::PrintToString(c.given.label) + " form " + std::to_string(f));
            std::unique_ptr<LoadedTreeNode> back = ThroughForm(root, kEveryForm[f]);
            ASSERT_TRUE(back);
            // Must hold before the children are fetched by index below.
            ASSERT_EQ(3u, back->GetChildCount()) << W(TreeNodeToText(*back));
            const TreeNode* middle = back->GetChildAt(1);
            EXPECT_EQ(expected[f]->label, W(middle->GetLabel()));
            EXPECT_EQ(expected[f]->value, W(middle->GetValue()));
            ASSERT_EQ(1u, middle->GetChildCount());
            EXPECT_EQ(std::wstring(L"2"), W(middle->GetChildAt(0)->GetValue()));
            EXPECT_EQ(std::wstring(L"3"), W(back->GetChildAt(2)->GetValue()));
        }
    }
}

TEST(TreeNodeFormTests, NodesWithoutLabelsKeepTheirPlaceInEveryForm)
{
    // A node with no label used to join the node before it (its value or its list
    // became that node's), and one with nothing at all was lost.
    std::unique_ptr<TreeNode> tree(N(L"R", L"",
                                     {N(L"A", L""), N(L"", L"x"), N(L"B", L"v"), N(L"", L"", {N(L"C", L"")}),
                                      N(L"", L""), N(L"D", L""), N(L"", L"", {N(L"", L"")})}));
    // A root whose 8-bit form would start with a byte-order mark (the letters thorn and y-umlaut).
    std::unique_ptr<TreeNode> marked(N(L"\u00fe\u00ffx", L"", {N(L"\u00ff\u00fe", L"")}));
    // The first two bytes of marked would be FE FF in 8-bit text, which the reader takes for the
    // mark of 16-bit text. An equal tree shows that the writer keeps the two cases apart.
    for (Form form : kEveryForm)
    {
        SCOPED_TRACE(static_cast<int>(form));
        for (const TreeNode* given : {tree.get(), marked.get()})
        {
            std::unique_ptr<LoadedTreeNode> back = ThroughForm(*given, form);
            ASSERT_TRUE(back);
            EXPECT_TRUE(back->IsEqual(given)) << W(TreeNodeToText(*back));
        }
    }
    // The text form of an ordinary tree is unchanged by this.
    std::unique_ptr<TreeNode> ordinary(N(L"R", L"", {N(L"A", L""), N(L"B", L"v")}));
    EXPECT_EQ(std::wstring(L"R\n{\n\tA\n\tB \"v\"\n}\n"), W(TreeNodeToText(*ordinary)));
}

TEST(TreeNodeFormTests, EightBitFormKeepsTheCodePagesBytesWhereTheyAreSafe)
{
    // Every character of the Basic Multilingual Plane goes out as the code page gives
    // it, but for the bytes that would read back as nothing. (U+F000, whose byte is
    // zero, would end the reference text here; the case above has it.)
    std::wstring all;
    // Leaves 63486 characters: 65535 less 2048 surrogates and U+F000.
    for (wchar_t c = 1; c <= 0xFFFF; ++c)
        if ((c < 0xD800 || c > 0xDFFF) && c != 0xF000)
            all += c;
    const AnsiString reference(all.c_str(), 0);
    // One byte for each character on both sides is what lets the loop below compare by index.
    ASSERT_EQ(all.size(), reference.GetLength());
    std::ostringstream out;
    COutStream stream(&out);
    // The table is new, so the string is written out in full and not as a reference to an earlier
    // one.
    TreeNodeStringTable table;
    WriteTreeNodeString(stream, table, Kel::String(all), false);
    const std::string written = out.str().substr(5); // after the type byte and the length
    ASSERT_EQ(all.size(), written.size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        const uint8_t byte = static_cast<uint8_t>(reference.c_str()[i]);
        // A zero byte, or one for which the code page has no character, could not be read back, so
        // a question mark must have been written in its place.
        if (byte == 0 || TreeNodeWindows1252Char(byte) == 0)
        {
            EXPECT_EQ('?', written[i]) << std::hex << static_cast<int>(all[i]);
        }
        else
            EXPECT_EQ(static_cast<char>(byte), written[i]) << std::hex << static_cast<int>(all[i]);
    }
}

// Binary form

TEST(TreeNodeBinaryTests, ExactBytes)
{
    // After the bytes 0 and 1 (2 for 16-bit) comes the label: type 0, a four-byte length with the
    // high byte first, then the characters. The value is the same text, so it is type 1 and the
    // four-byte number 0 of the first string. Four bytes of child count end the node. In the
    // 16-bit form the length counts bytes, 2 for one letter, and the high byte of a character
    // comes first.
    TreeNode a(L"A", L"A");
    EXPECT_EQ(Bytes({0, 1, 0, 0, 0, 0, 1, 0x41, 1, 0, 0, 0, 0, 0, 0, 0, 0}), Written(a, true, false));
    EXPECT_EQ(Bytes({0, 2, 0, 0, 0, 0, 2, 0, 0x41, 1, 0, 0, 0, 0, 0, 0, 0, 0}), Written(a, true, true));

    // Empty strings are written as type 0 with length 0 each time and not as references, so an
    // empty node takes 5 + 5 + 4 = 14 bytes.
    std::unique_ptr<TreeNode> empties(N(L"", L"", {N(L"", L"")}));
    EXPECT_EQ(Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              Written(*empties, true, false));

    // Strings are numbered in the order they are written out, over the whole tree. The empty value
    // of the root gets no number: R is 0, B is 1 and the 7 is 2.
    std::unique_ptr<TreeNode> repeated(N(L"R", L"", {N(L"B", L"7"), N(L"B", L"7")}));
    const std::string bytes = Written(*repeated, true, false);
    EXPECT_EQ(Bytes({0, 1, 0, 0, 0, 0,   1, 'R', 0, 0, 0, 0,   0, 0, 0, 0, 2, // root: R written out, empty value
                     0, 0, 0, 0, 1, 'B', 0, 0,   0, 0, 1, '7', 0, 0, 0, 0,    // B and 7 written out (numbers 1, 2)
                     1, 0, 0, 0, 1, 1,   0, 0,   0, 2, 0, 0,   0, 0}),        // then as references
              bytes);
    std::unique_ptr<LoadedTreeNode> back = FromBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isBinary);
    EXPECT_FALSE(back->isUnicode);
    EXPECT_TRUE(back->IsEqual(repeated.get()));
}

TEST(TreeNodeBinaryTests, OnlyStringsStoredAsTheSameBytesShareARecord)
{
    // Text order sees a character beyond Unicode as U+FFFD, but it is stored as '?':
    // a reference between the two would read back the other one.
    const wchar_t beyond = static_cast<wchar_t>(0x1F0000);
    const std::wstring replacement(1, L'\uFFFD'), outside(1, beyond);
    // Label and value are two different strings that either compare alike or are stored alike.
    // Whichever comes first enters the table, so the first two rows try both orders.
    struct Case
    {
        std::wstring label, value;
        bool unicode;
        std::wstring labelBack, valueBack;
    } const cases[] = {
        {replacement, outside, true, replacement, L"?"},
        {outside, replacement, true, L"?", replacement},
        {replacement, outside, false, L"?", L"?"},
        {L"?", outside, true, L"?", L"?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<int>(c.label[0]) << " then "
                                        << static_cast<int>(c.value[0]) << (c.unicode ? " 16-bit" : " 8-bit"));
        const TreeNode tree(Kel::String(c.label), Kel::String(c.value));
        std::unique_ptr<LoadedTreeNode> back = FromBytes(Written(tree, true, c.unicode));
        ASSERT_TRUE(back);
        EXPECT_EQ(c.labelBack, W(back->GetLabel()));
        EXPECT_EQ(c.valueBack, W(back->GetValue()));
    }
}

TEST(TreeNodeBinaryTests, ReadingEdgeCasesAndMessages)
{
    // A reference to a number never entered is the empty text; trailing bytes are ignored.
    std::unique_ptr<LoadedTreeNode> tree = FromBytes(Bytes({0, 1, 0, 0, 0, 0, 1, 'A', 1, 0, 0, 0, 9, 0, 0, 0, 0, 'x'}));
    ASSERT_TRUE(tree);
    EXPECT_EQ(std::wstring(L"A"), W(tree->GetLabel()));
    // The value refers to number 9 while only number 0, the A, has been entered.
    EXPECT_TRUE(tree->GetValue().IsEmpty());

    // In the second row the root claims three children, but the data ends before the third is
    // complete. The other rows break off inside the type, the length or the characters, or claim a
    // length or count close to 4 GB. A reader that trusted such a number before looking at the
    // data would try to reserve that much memory.
    struct
    {
        std::string bytes;
        const wchar_t* message;
    } cases[] = {
        {Bytes({0, 1, 2}), L"Unexpected field type: 2"},
        {Bytes({0, 1, 0, 0, 0, 0, 1, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         L"Unexpected end of file"},
        {Bytes({0, 1}), L"Unexpected end of file"},
        {Bytes({0, 1, 0, 0, 0}), L"Unexpected end of file"},
        {Bytes({0, 1, 1}), L"Unexpected end of file"},
        {Bytes({0, 2, 0, 0, 0, 0, 2}), L"Unexpected end of file"},
        // Lengths and counts far beyond the data fail at the end of the data.
        {Bytes({0, 1, 0, 0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b'}), L"Unexpected end of file"},
        {Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), L"Unexpected end of file"},
    };
    for (const auto& c : cases)
    {
        DebugLines log;
        EXPECT_FALSE(FromBytes(c.bytes));
        EXPECT_EQ((std::vector<std::wstring>{c.message, L"Could not read treenode"}), log.Messages());
    }
}

// Hostile input

TEST(TreeNodeHostileInputTests, DeepNestingIsRefusedWithoutCrashing)
{
    // Far more levels than a reader that calls itself for each list could take before its stack
    // ran out, so both readers need a limit of their own.
    const int depth = 100000;
    std::string text = "R ";
    for (int i = 0; i < depth; ++i)
        text += "{ ";
    {
        DebugLines log;
        EXPECT_FALSE(FromBytes(text));
        ASSERT_FALSE(log.Messages().empty());
        // Position 0 means that the message starts this way; the current text after it is left
        // open.
        EXPECT_EQ(0u, log.Messages()[0].find(L"Sub-lists nested too deeply at line 0"));
    }

    std::string binary = Bytes({0, 1});
    // Each level is 14 bytes: an empty label, an empty value and a count of one child.
    for (int i = 0; i < depth; ++i)
        binary += Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    DebugLines log;
    EXPECT_FALSE(FromBytes(binary));
    EXPECT_EQ((std::vector<std::wstring>{L"Sub-lists nested too deeply", L"Could not read treenode"}), log.Messages());

    // Nesting within the bound reads.
    std::string fine = "R ";
    // 200 levels must still read, so the limit lies somewhere between that and the depth above.
    for (int i = 0; i < 200; ++i)
        fine += "{ N ";
    fine += std::string(200, '}');
    EXPECT_TRUE(FromBytes(fine));
}

TEST(TreeNodeHostileInputTests, HugeLengthFromAStreamFailsCleanly)
{
    // The length says 0x7FFFFFFF, about 2 GB, and three bytes follow. Memory should be taken as
    // the data arrives, so that the failure is the ordinary end of the data.
    std::istringstream in(Bytes({0, 2, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 'a', 0}));
    CInStream stream(&in);
    DebugLines log;
    std::unique_ptr<LoadedTreeNode> tree(ReadTreeNodeFromStream(stream));
    EXPECT_FALSE(tree);
    EXPECT_EQ((std::vector<std::wstring>{L"Unexpected end of file", L"Could not read treenode"}), log.Messages());
}

// The reader and the files

TEST(TreeNodeReaderTests, FormDetection)
{
    // A form is told by the first two bytes: FF FE or FE FF for 16-bit text, 0 and 1 or 0 and 2
    // for binary, and 8-bit text otherwise. FE followed by B is no mark, so it reads as two
    // letters, and a single byte is enough for a tree. A zero with an unknown second byte and
    // empty input are refused.
    struct
    {
        std::string bytes;
        bool read;
        bool unicode;
        bool binary;
        const wchar_t* label;
    } cases[] = {
        {"A", true, false, false, L"A"},
        {Bytes({0xFE, 'B'}), true, false, false, L"\u00feB"},
        {Bytes({0xFF, 0xFE, 'C', 0}), true, true, false, L"C"},
        {Bytes({0xFE, 0xFF, 0, 'D'}), true, true, false, L"D"},
        {Bytes({0, 1, 0, 0, 0, 0, 1, 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0}), true, false, true, L"E"},
        {Bytes({0, 2, 0, 0, 0, 0, 2, 0, 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0}), true, true, true, L"F"},
        {Bytes({0, 3}), false, false, false, L""},
        {"", false, false, false, L""},
    };
    for (const auto& c : cases)
    {
        DebugLines log;
        std::unique_ptr<LoadedTreeNode> tree = FromBytes(c.bytes);
        ASSERT_EQ(c.read, tree != nullptr) << c.label;
        if (!tree)
        {
            // Here the input is refused before any parser runs, so there is one line and no
            // second, general one.
            EXPECT_EQ((std::vector<std::wstring>{L"Could not read treenode - version is not recognized"}),
                      log.Messages());
            continue;
        }
        EXPECT_EQ(std::wstring(c.label), W(tree->GetLabel()));
        EXPECT_EQ(c.unicode, tree->isUnicode) << c.label;
        EXPECT_EQ(c.binary, tree->isBinary) << c.label;
    }

    // An empty text gives an empty node, whereas empty bytes were refused above.
    std::unique_ptr<LoadedTreeNode> empty(ReadTreeNodeFromText(Kel::String()));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isUnicode || empty->isBinary);
    EXPECT_EQ(0u, empty->GetChildCount());

    std::unique_ptr<LoadedTreeNode> text(ReadTreeNodeFromText(L"A { B }"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isUnicode);
    ASSERT_EQ(1u, text->GetChildCount());
    EXPECT_EQ(std::wstring(L"B"), W(text->GetChildAt(0)->GetLabel()));

    // A text starting with U+FEFF looks like 16-bit text and meets the character 0.
    DebugLines log;
    // U+FEFF in a 32-bit wchar_t is stored as FF FE 00 00: the first pair looks like the mark and
    // the next pair is the character 0, which can start no name.
    EXPECT_FALSE(ReadTreeNodeFromText(L"\uFEFFA"));
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(0u, log.Messages()[0].find(L"Expected ~ _ or alpha numeric character"));
}

TEST(TreeNodeReaderTests, EveryValueKindRoundTripsInEveryForm)
{
    TreeNode root(L"Settings", L"top \"quoted\" value");
    // The typed constructors store their value as text, so numbers, points and rectangles pass
    // through each form like any other string.
    root.AddChild(new TreeNode(L"Int", -7));
    root.AddChild(new TreeNode(L"Long", 1234567890L));
    root.AddChild(new TreeNode(L"Float", 1.5f));
    root.AddChild(new TreeNode(L"Bool", true));
    root.AddChild(new TreeNode(L"Point", TreeNodePoint{3, -4}));
    root.AddChild(new TreeNode(L"Rect", TreeNodeRect{{1, 2}, {30, 40}}));
    root.AddChild(N(L"Text", L"tab\there\nline \\ back \u00e9", {N(L"Deep", L"x", {N(L"Deeper", L"7")})}));
    // The same value as that of Deeper, two levels further down, so the binary forms have to find
    // it again across levels.
    root.AddChild(N(L"Repeat", L"7"));
    for (bool binary : {false, true})
        for (bool unicode : {false, true})
        {
            SCOPED_TRACE(std::to_string(binary) + std::to_string(unicode));
            std::string path = TempPath("tree.cfg");
            ASSERT_TRUE(SaveTreeNodeFile(root, Wide(path), binary, unicode, false));
            std::unique_ptr<LoadedTreeNode> back(LoadTreeNodeFile(Wide(path), Kel::String(), kTreeNodeFindValue));
            ASSERT_TRUE(back);
            EXPECT_TRUE(back->IsEqual(&root)) << W(TreeNodeToText(*back));
            EXPECT_EQ(binary, back->isBinary);
            EXPECT_EQ(unicode, back->isUnicode);
            // The default of 0 differs from the stored -7, so a child that went missing would
            // show.
            EXPECT_EQ(-7, back->GetChildInt(L"Int", 0));
            EXPECT_EQ(40, back->GetChildRect(L"Rect", TreeNodeRect()).bottomRight.y);
            // Checks the mark in the file itself, since a writer and a reader that were wrong in
            // the same way would still agree. 8-bit text has no mark to look for.
            std::string head = TestSupport::ReadFile(path).substr(0, 2);
            if (binary)
            {
                EXPECT_EQ(Bytes({0, unicode ? 2 : 1}), head);
            }
            else if (unicode)
            {
                EXPECT_EQ(Bytes({0xFF, 0xFE}), head);
            }
        }
}

TEST(TreeNodeReaderTests, FilesThatCannotBeReadOrWritten)
{
    std::string missing = TempPath("missing.cfg");
    {
        DebugLines log;
        EXPECT_EQ(nullptr, LoadTreeNodeFile(Wide(missing), Kel::String(), kTreeNodeFindValue));
        EXPECT_TRUE(FindLabelValueInFile(Wide(missing), L"A").IsEmpty());
        // The load and the search add one line each here; the second is compared below.
        EXPECT_EQ(2u, log.Messages().size());
        EXPECT_EQ(L"Could not open configuration file " + W(Wide(missing)), log.Messages()[1]);
    }
    std::string empty = TempPath("empty.cfg");
    TestSupport::WriteFile(empty, "");
    {
        DebugLines log;
        // An empty file can be opened, so the reader's complaint about the form comes before the
        // line with the path.
        EXPECT_EQ(nullptr, LoadTreeNodeFile(Wide(empty), Kel::String(), kTreeNodeFindValue));
        EXPECT_EQ((std::vector<std::wstring>{L"Could not read treenode - version is not recognized",
                                             L"Could not open configuration file " + W(Wide(empty))}),
                  log.Messages());
    }
    TestSupport::WriteFile(empty, "A");
    std::unique_ptr<LoadedTreeNode> one(LoadTreeNodeFile(Wide(empty), Kel::String(), kTreeNodeFindValue));
    ASSERT_TRUE(one);
    EXPECT_EQ(std::wstring(L"A"), W(one->GetLabel()));

    TreeNode node(L"A");
    std::string unwritable = TempPath("no/such/folder/x.cfg");
    {
        DebugLines log;
        // The last argument decides about the log: false reports the failure, true keeps quiet.
        // The return value is false both times.
        EXPECT_FALSE(SaveTreeNodeFile(node, Wide(unwritable), false, false, false));
        EXPECT_EQ((std::vector<std::wstring>{L"Could not write configuration file " + W(Wide(unwritable))}),
                  log.Messages());
        log.Clear();
        EXPECT_FALSE(SaveTreeNodeFile(node, Wide(unwritable), true, true, true));
        EXPECT_TRUE(log.Messages().empty());
    }
}

TEST(TreeNodeReaderTests, SearchingFiles)
{
    // Leaf stands twice side by side and Box stands inside a Box, so each search has to choose
    // between matches.
    std::unique_ptr<TreeNode> tree(
        N(L"Root", L"",
          {N(L"Leaf", L"first"), N(L"Box", L"outer", {N(L"Box", L"", {N(L"Inner", L"1")}), N(L"After", L"")}),
           N(L"Leaf", L"second")}));
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary);
        std::string path = TempPath(binary ? "search.bin" : "search.txt");
        ASSERT_TRUE(SaveTreeNodeFile(*tree, Wide(path), binary, false, false));
        // The first match in the order of the file wins, so an outer node's value is found before
        // that of a node inside it. The sub-tree search below prefers the inner one.
        EXPECT_EQ(std::wstring(L"first"), W(FindLabelValueInFile(Wide(path), L"Leaf")));
        EXPECT_EQ(std::wstring(L"outer"), W(FindLabelValueInFile(Wide(path), L"Box")));
        EXPECT_TRUE(FindLabelValueInFile(Wide(path), L"Nothing").IsEmpty());

        // Of two nested matches the inner one is handed over.
        std::unique_ptr<TreeNode> box(FindSubTreeInFile(Wide(path), L"Box"));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->GetValue().IsEmpty());
        ASSERT_EQ(1u, box->GetChildCount());
        EXPECT_EQ(std::wstring(L"Inner"), W(box->GetChildAt(0)->GetLabel()));

        // The root itself is handed over as a plain node.
        std::unique_ptr<TreeNode> root(FindSubTreeInFile(Wide(path), L"Root"));
        ASSERT_TRUE(root);
        EXPECT_TRUE(root->IsEqual(tree.get()));

        // A node without a sub-list is a sub-tree only in the binary form.
        std::unique_ptr<TreeNode> leaf(FindSubTreeInFile(Wide(path), L"Leaf"));
        // The text form gives null here although the label is in the file, so a null result alone
        // does not prove that a label is absent.
        EXPECT_EQ(binary, leaf != nullptr);
        if (leaf)
        {
            EXPECT_EQ(std::wstring(L"first"), W(leaf->GetValue()));
        }
        // Without a match the result is null and there is nothing to delete.
        EXPECT_EQ(nullptr, FindSubTreeInFile(Wide(path), L"Nothing"));
    }
}

TEST(TreeNodeReaderTests, TreeResources)
{
    // Shows the two ways to supply a resource: point data at memory the provider keeps, or fill
    // the buffer and leave data alone. Returning false means that there is no such resource.
    class Provider : public ResIdDataProvider
    {
    public:
        bool GetData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer& buffer) override
        {
            if (type != MakeResType("TREE"))
                return false;
            if (id.GetId() == 1)
            {
                data = kText;
                // Counts the characters without the terminator, which would otherwise reach the
                // parser as part of the text.
                length = static_cast<int>(std::strlen(kText));
                return true;
            }
            if (id.GetId() == 2)
            {
                buffer.AppendText("B { C }");
                length = buffer.GetLength();
                return true;
            }
            return false;
        }
        const char* kText = "A \"1\"";
    } provider;
    // With no provider set, a resource reads as null.
    EXPECT_EQ(nullptr, ReadTreeNodeFromResource(ResId(1)));
    SetResIdDataProvider(&provider);
    std::unique_ptr<LoadedTreeNode> first(ReadTreeNodeFromResource(ResId(1)));
    ASSERT_TRUE(first);
    EXPECT_EQ(std::wstring(L"1"), W(first->GetValue()));
    std::unique_ptr<LoadedTreeNode> second(ReadTreeNodeFromResource(ResId(2)));
    ASSERT_TRUE(second);
    EXPECT_EQ(1u, second->GetChildCount());
    EXPECT_EQ(nullptr, ReadTreeNodeFromResource(ResId(3)));
    // The provider is a local object, so the pointer to it must be withdrawn before the test
    // returns.
    SetResIdDataProvider(nullptr);
}
