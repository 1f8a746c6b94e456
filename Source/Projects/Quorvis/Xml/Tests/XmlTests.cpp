/*
 * Exercises the XML reader, the node tree, the search and walk helpers and the writer, mostly by
 * comparing whole trees or whole texts. A test either parses a literal or builds nodes by hand,
 * then checks the tree directly or writes it out and reads it back. Tests that read a file write
 * it themselves first, under a fixed name in the temp folder, so they do not depend on the order
 * in which they run. File parses need a second check on the error text, because ParseFile also
 * answers true for a malformed document.
 */
#include "Projects/Quorvis/Xml/KelXMLSAXDocumentReader.h"
#include "Projects/Quorvis/Xml/XMLNode.h"
#include "Projects/Quorvis/Xml/XMLUtils.h"
#include "TestSupport/TempEnv.h"
#include "Utils/TextEncodings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Only builds the path and creates nothing. The folder is TMPDIR when that is set, otherwise /tmp.
std::string TempPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/" + name;
}

// Widens byte by byte, so it holds for ASCII only: a UTF-8 sequence would become one wide
// character per byte.
Kel::String Wide(const std::string& ascii)
{
    return Kel::String(std::wstring(ascii.begin(), ascii.end()));
}

// Writes the tree into a string. EXPECT_TRUE is used because the ASSERT macros need a function
// that returns void; after a failed write the partial text is still returned.
std::wstring DocumentText(const XMLNode& root, bool utf8 = true, bool standalone = true)
{
    XMLUtils::XMLWriteOptions options;
    options.utf8 = utf8;
    options.standalone = standalone;
    std::wostringstream out;
    EXPECT_TRUE(XMLUtils::WriteDocumentText(out, root, options));
    return out.str();
}

// The spaces around "hi" are there to be trimmed, and <c/> has neither text nor children. Both a
// reader test and a writer test use this document.
const char kSmallDocument[] = "<a x=\"1\"><b>  hi  </b><c/></a>";

} // namespace

TEST(XmlReaderTests, ParsesElementsAttributesAndTrimmedText)
{
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(reader.ParseMemory(std::string(kSmallDocument)));
    XMLNode* root = reader.GetRoot();
    EXPECT_EQ(std::wstring(L"a"), root->GetLabel().c_str());
    ASSERT_EQ(1u, root->GetAttributes().size());
    EXPECT_EQ(std::wstring(L"x"), root->GetAttributes()[0].name.c_str());
    EXPECT_EQ(std::wstring(L"1"), root->GetAttributes()[0].value.c_str());
    // The root holds only elements, so its own text must stay empty: "hi" belongs to <b> and must
    // not leak upwards.
    EXPECT_TRUE(root->GetText().IsEmpty());
    ASSERT_EQ(2u, root->GetChildCount());
    EXPECT_EQ(std::wstring(L"b"), root->GetChildAt(0)->GetLabel().c_str());
    EXPECT_EQ(std::wstring(L"hi"), root->GetChildAt(0)->GetText().c_str());
    EXPECT_EQ(std::wstring(L"c"), root->GetChildAt(1)->GetLabel().c_str());
    EXPECT_TRUE(root->GetChildAt(1)->GetText().IsEmpty());
}

// Text on both sides of a child element is joined into one string, and only the outer ends of the
// result are trimmed.
TEST(XmlReaderTests, KeepsRootTextBeforeChildrenAndDecodesUtf8)
{
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(reader.ParseMemory(std::string("<r>\n  caf\xC3\xA9 &amp; co <k/> tail</r>")));
    // The two spaces before "tail" are the one before <k/> and the one after it. The leading
    // newline and spaces are gone, the bytes C3 A9 are one character, and &amp; is a plain
    // ampersand.
    EXPECT_EQ(std::wstring(L"caf\u00e9 & co  tail"), reader.GetRoot()->GetText().c_str());
}

// The input ends with <a> and <c> still open, so the parse fails, yet what was read up to that
// point remains reachable through GetRoot.
TEST(XmlReaderTests, MalformedDocumentFailsWithMessageAndKeepsCompletedPart)
{
    KelXMLSAXDocumentReader reader;
    EXPECT_FALSE(reader.ParseMemory(std::string("<a><b>x</b><c>")));
    EXPECT_FALSE(reader.GetErrorText().IsEmpty());
    XMLNode* root = reader.GetRoot();
    EXPECT_EQ(std::wstring(L"a"), root->GetLabel().c_str());
    // At least one child, not exactly one: the completed <b> must be there, while the test leaves
    // open whether the unfinished <c> is attached.
    ASSERT_GE(root->GetChildCount(), 1u);
    EXPECT_EQ(std::wstring(L"x"), root->GetChildAt(0)->GetText().c_str());
}

// Neither the content of a local file nor an entity declared in an external DTD may reach the
// tree, whether the document comes from memory or from a file.
TEST(XmlReaderTests, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    std::string secretPath = TempPath("secret.txt");
    TestSupport::WriteFile(secretPath, "TOPSECRET");
    std::string dtdPath = TempPath("ext.dtd");
    TestSupport::WriteFile(dtdPath, "<!ENTITY fromdtd \"DTDTEXT\">");
    // Four ways to refer to a file: a general entity with a file URL, one with a plain path used
    // in an attribute as well as in text, an external DTD subset, and a parameter entity that
    // pulls in the DTD.
    const std::string documents[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY xxe SYSTEM \"file://" + secretPath + "\">]><a>&xxe;</a>",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY xxe SYSTEM \"" + secretPath + "\">]><a v=\"&xxe;\">&xxe;</a>",
        "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"" + dtdPath + "\"><a>&fromdtd;</a>",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY % p SYSTEM \"" + dtdPath + "\"> %p;]><a>&fromdtd;</a>",
    };
    for (const std::string& document : documents)
    {
        SCOPED_TRACE(document);
        KelXMLSAXDocumentReader reader;
        // The result is ignored on purpose. An entity that is not loaded may or may not make the
        // document an error; what matters is that its content does not show up.
        reader.ParseMemory(document);
        std::wstring text = reader.GetRoot()->GetText().c_str();
        EXPECT_EQ(std::wstring::npos, text.find(L"TOPSECRET"));
        EXPECT_EQ(std::wstring::npos, text.find(L"DTDTEXT"));
        for (const XMLAttribute& attribute : reader.GetRoot()->GetAttributes())
            EXPECT_EQ(std::wstring::npos, std::wstring(attribute.value.c_str()).find(L"TOPSECRET"));

        std::string file = TempPath("doc.xml");
        TestSupport::WriteFile(file, document);
        KelXMLSAXDocumentReader fileReader;
        // True even if the parser complains about the entity, since errors in the document do not
        // change the answer of a file parse.
        EXPECT_TRUE(fileReader.ParseFile(Wide(file), Kel::String()));
        EXPECT_EQ(std::wstring::npos, std::wstring(fileReader.GetRoot()->GetText().c_str()).find(L"TOPSECRET"));
        EXPECT_EQ(std::wstring::npos, std::wstring(fileReader.GetRoot()->GetText().c_str()).find(L"DTDTEXT"));
    }
}

// The stop label ends the parse when a matching element closes, not when it opens, so the matched
// element is complete in the tree.
TEST(XmlReaderTests, FileParseStopsAtStopLabel)
{
    std::string file = TempPath("stop.xml");
    TestSupport::WriteFile(file, "<a><b/><c/></a>");
    KelXMLSAXDocumentReader reader;
    EXPECT_TRUE(reader.ParseFile(Wide(file), Kel::String(L"b")));
    XMLNode* root = reader.GetRoot();
    EXPECT_EQ(std::wstring(L"a"), root->GetLabel().c_str());
    // <c/> follows the close of <b/> and is therefore not in the tree, while <a>, still open at
    // the stop, is closed and kept as the root.
    ASSERT_EQ(1u, root->GetChildCount());
    EXPECT_EQ(std::wstring(L"b"), root->GetChildAt(0)->GetLabel().c_str());

    // Nested elements of the stop label: the inner one stops, the outer is closed too.
    TestSupport::WriteFile(file, "<a><b><b>in</b><x/></b><c/></a>");
    KelXMLSAXDocumentReader nested;
    EXPECT_TRUE(nested.ParseFile(Wide(file), Kel::String(L"b")));
    ASSERT_EQ(1u, nested.GetRoot()->GetChildCount());
    XMLNode* outer = nested.GetRoot()->GetChildAt(0);
    // Only the inner <b> is attached. <x/> comes after the close that stopped the parse, and so
    // does <c/>, which is why the root also has a single child.
    ASSERT_EQ(1u, outer->GetChildCount());
    EXPECT_EQ(std::wstring(L"in"), outer->GetChildAt(0)->GetText().c_str());
}

// Covers the two meanings of the ParseFile result: true for a file that was read, even if
// malformed, and false for one that is empty or missing.
TEST(XmlReaderTests, FileParseReadsLargeFilesAndReportsMissingOrEmptyFiles)
{
    std::string big = "<list>";
    for (int i = 0; i < 500; ++i)
        big += "<item n=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</item>";
    big += "</list>";
    std::string file = TempPath("big.xml");
    TestSupport::WriteFile(file, big);
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(reader.ParseFile(Wide(file), Kel::String()));
    ASSERT_EQ(500u, reader.GetRoot()->GetChildCount());
    // The last item carries n="499"; the default of -1 would show up if the attribute were lost.
    EXPECT_EQ(499, reader.GetRoot()->GetChildAt(499)->GetAttributeInt(L"n", -1));

    // A broken document still counts as read.
    TestSupport::WriteFile(file, "<a><b></a>");
    KelXMLSAXDocumentReader broken;
    EXPECT_TRUE(broken.ParseFile(Wide(file), Kel::String()));
    EXPECT_FALSE(broken.GetErrorText().IsEmpty());

    TestSupport::WriteFile(file, "");
    KelXMLSAXDocumentReader empty;
    // The pointer is kept so that the check after the parse can tell that a failed read leaves the
    // same root node in place, not just another empty one.
    XMLNode* before = empty.GetRoot();
    EXPECT_FALSE(empty.ParseFile(Wide(file), Kel::String()));
    EXPECT_EQ(before, empty.GetRoot());
    EXPECT_FALSE(empty.ParseFile(Wide(TempPath("missing.xml")), Kel::String()));
}

// F0 9F 98 80 is U+1F600 in UTF-8, and &#x1D11E; names another character above U+FFFF. The
// expected literals use \U escapes, so they hold whether wchar_t has 16 bits, and a pair is
// needed, or 32.
TEST(XmlReaderTests, KeepsSupplementaryCharactersInTextAndAttributes)
{
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(reader.ParseMemory(std::string("<r v=\"ad\xF0\x9F\x98\x80min\">ad\xF0\x9F\x98\x80min &#x1D11E;</r>")));
    EXPECT_EQ(std::wstring(L"ad\U0001F600min \U0001D11E"), reader.GetRoot()->GetText().c_str());
    EXPECT_EQ(std::wstring(L"ad\U0001F600min"), reader.GetRoot()->GetAttribute(L"v", L"").c_str());
}

TEST(XmlReaderTests, MemoryParseTakesADocumentOfAnySizeTheFileParseTakes)
{
    // About 12 MB: more than the parser takes in one piece.
    const std::string item = "<item n=\"" + std::string(40, 'x') + "\">" + std::string(4000, 'v') + "</item>\n";
    // Each item has 9 + 40 + 2 + 4000 + 8 = 4059 characters. 12582912 / 4059 gives 3100, and the
    // added one makes 3101 items, or 12586959 characters, just past 12 MB.
    const size_t count = 12 * 1024 * 1024 / item.size() + 1;
    std::string document = "<list>\n";
    document.reserve(count * item.size() + 16);
    for (size_t i = 0; i < count; ++i)
        document += item;
    document += "</list>\n";
    ASSERT_GT(document.size(), 12u * 1024 * 1024);

    KelXMLSAXDocumentReader memory;
    EXPECT_TRUE(memory.ParseMemory(document)) << memory.GetErrorText().c_str();
    // The line breaks between the items are character data of <list> and must not turn into
    // children, so the count is exactly that of the items.
    EXPECT_EQ(count, memory.GetRoot()->GetChildCount());
    EXPECT_TRUE(memory.GetErrorText().IsEmpty());

    const std::string file = TempPath("large.xml");
    TestSupport::WriteFile(file, document);
    KelXMLSAXDocumentReader fromFile;
    EXPECT_TRUE(fromFile.ParseFile(Wide(file), Kel::String()));
    EXPECT_EQ(count, fromFile.GetRoot()->GetChildCount());
}

// The limit belongs to the reader alone. Trees built by hand have none, so searching, writing and
// deleting must cope with far more levels than a parse can produce.
TEST(XmlReaderTests, NestingBeyondTheLimitIsRefusedAndDeepTreesNeverRecurse)
{
    // Gives depth opening tags followed by as many closing tags: nested(2) is <e><e></e></e>.
    const auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += "<e>";
        for (size_t i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    KelXMLSAXDocumentReader atLimit;
    // Exactly kMaxDepth levels are still accepted; the refusal starts with the next one.
    EXPECT_TRUE(atLimit.ParseMemory(nested(KelXMLSAXDocumentReader::kMaxDepth)));

    const std::string deep = nested(100000);
    const std::string file = TempPath("deep.xml");
    TestSupport::WriteFile(file, deep);
    for (bool fromFile : {false, true})
    {
        SCOPED_TRACE(fromFile);
        KelXMLSAXDocumentReader reader;
        // Too much depth is the case where a file parse answers false although the file could be
        // read, so both ways in are expected to agree here.
        EXPECT_FALSE(fromFile ? reader.ParseFile(Wide(file), Kel::String()) : reader.ParseMemory(deep));
        EXPECT_EQ(std::wstring(L"Elements nested deeper than 1000 levels: the document is refused"),
                  reader.GetErrorText().c_str());
        // What was read before the refusal is kept, and goes with the reader.
        size_t depth = 0;
        // Follows the first child down and counts the nodes. The loop relies on GetChildAt(0)
        // giving null for a node without children.
        for (const XMLNode* node = reader.GetRoot(); node; node = node->GetChildAt(0))
            ++depth;
        EXPECT_EQ(KelXMLSAXDocumentReader::kMaxDepth, depth);
    }

    // A tree built by hand may be as deep as it likes: walked, written and deleted
    // without a stack frame per level.
    const size_t levels = 100000;
    // The unique_ptr holds the top node only. Each child passes to its parent through AppendChild,
    // so nothing else here may delete one.
    std::unique_ptr<XMLNode> root(new XMLNode(L"e", L"", XMLAttributeList()));
    XMLNode* innermost = root.get();
    for (size_t i = 1; i < levels; ++i)
    {
        XMLNode* child = new XMLNode(L"e", L"", XMLAttributeList());
        innermost->AppendChild(child);
        innermost = child;
    }
    // The deepest node gets a label of its own, which forces the search to go down through all the
    // levels.
    innermost->SetLabel(L"bottom");
    EXPECT_EQ(innermost, XMLUtils::FindNodeByLabel(root.get(), L"bottom"));
    const std::wstring text = DocumentText(*root);
    // One line per tag; the indentation stops growing at 64 spaces.
    const std::wstring bottom = L"\n" + std::wstring(64, L' ') + L"<bottom />\n" + std::wstring(64, L' ') + L"</e>\n";
    EXPECT_NE(std::wstring::npos, text.find(bottom));
    // The step where the cap sets in: the node at depth 63 has 63 spaces and its child 64, and
    // deeper ones keep 64.
    EXPECT_NE(std::wstring::npos,
              text.find(L"\n" + std::wstring(63, L' ') + L"<e>\n" + std::wstring(64, L' ') + L"<e>"));
    // One line for the XML declaration, an opening and a closing line for each of the 99999 outer
    // nodes, and one line for the empty innermost node: 200000 in all.
    EXPECT_EQ(1 + 2 * (levels - 1) + 1, static_cast<size_t>(std::count(text.begin(), text.end(), L'\n')));
    // The last 13 characters show the indentation shrinking again on the way out: one space at
    // depth 1 and none for the root.
    EXPECT_EQ(std::wstring(L">\n </e>\n</e>\n"), text.substr(text.size() - 13));
    // Deletes the whole chain while the test is still running. A destructor that recursed would
    // need 100000 nested calls here.
    root.reset();
}

// The three ways to read a truth value accept different words: an attribute takes "true" in any
// case or "1", a child also takes a lower-case "yes", and a node's own text takes "yes" in any
// case or a non-zero integer.
TEST(XmlNodeTests, LookupsOfAttributesAndChildren)
{
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(
        reader.ParseMemory(std::string("<r n=\" 0x1F \" d=\"12\" t=\"TRUE\" o=\"1\" y=\"yes\">"
                                       "<T1>TRUE</T1><T2>true</T2><T3>1</T3><T4>yes</T4><F1>YES</F1><F2>0</F2>"
                                       "<num> 4 2 </num><item id=\"a\">first</item><item id=\"b\">second</item></r>")));
    const XMLNode* root = reader.GetRoot();
    // Hexadecimal with a 0x prefix and surrounding blanks are accepted: 0x1F is 31.
    EXPECT_EQ(31, root->GetAttributeInt(L"n", 0));
    EXPECT_EQ(12, root->GetAttributeInt(L"d", 0));
    EXPECT_EQ(-3, root->GetAttributeInt(L"missing", -3));
    EXPECT_TRUE(root->GetAttributeBool(L"t", false));
    EXPECT_TRUE(root->GetAttributeBool(L"o", false));
    // The default is true, so a false answer proves that the value "yes" was read and rejected. A
    // default is used only when the attribute is missing.
    EXPECT_FALSE(root->GetAttributeBool(L"y", true));
    EXPECT_TRUE(root->GetAttributeBool(L"missing", true));
    EXPECT_EQ(std::wstring(L"dflt"), root->GetAttribute(L"missing", L"dflt").c_str());

    for (const wchar_t* label : {L"T1", L"T2", L"T3", L"T4"})
        EXPECT_TRUE(root->GetChildBool(label, false)) << label;
    // F1 holds an upper-case YES, which a child lookup does not accept although it accepts "yes"
    // in T4.
    for (const wchar_t* label : {L"F1", L"F2"})
        EXPECT_FALSE(root->GetChildBool(label, true)) << label;
    EXPECT_TRUE(root->GetChildBool(L"none", true));
    // The blank between the digits is skipped as well, so " 4 2 " reads as 42.
    EXPECT_EQ(42, root->GetChildInt(L"num", 0));
    EXPECT_EQ(std::wstring(L"second"), root->FindChildWithAttribute(L"id", L"b")->GetText().c_str());
    EXPECT_EQ(nullptr, root->FindChildWithAttribute(L"id", L"c"));
    // Two children are called item; a lookup by label gives the first one.
    EXPECT_EQ(std::wstring(L"first"), root->GetChildText(L"item", L"").c_str());

    // "-0" is zero whatever its sign, and the long value is true for its last digit alone, so
    // leading zeros must not decide the answer.
    struct
    {
        const wchar_t* text;
        bool value;
    } textBools[] = {{L"YES", true},
                     {L"42", true},
                     {L"-0", false},
                     {L"0", false},
                     {L"True", true},
                     {L"no", false},
                     {L"00000000000000000001", true}};
    for (const auto& c : textBools)
    {
        XMLNode node(L"n", c.text, XMLAttributeList());
        EXPECT_EQ(c.value, node.GetTextBool()) << c.text;
    }
    XMLNode number(L"n", L"-17", XMLAttributeList());
    EXPECT_EQ(-17, number.GetTextInt());
}

// A node deletes the children it still has. A released child is the caller's to delete, and a
// removed one is deleted at once.
TEST(XmlNodeTests, ChildOwnershipOperations)
{
    XMLNode root(L"r", L"", XMLAttributeList());
    root.AppendChild(new XMLNode(L"b", L"", XMLAttributeList()));
    root.InsertChild(0, new XMLNode(L"a", L"", XMLAttributeList()));
    // A position past the end counts as the end, so 99 appends and the order becomes a, b, c.
    root.InsertChild(99, new XMLNode(L"c", L"", XMLAttributeList()));
    ASSERT_EQ(3u, root.GetChildCount());
    EXPECT_EQ(std::wstring(L"a"), root.GetChildAt(0)->GetLabel().c_str());
    EXPECT_EQ(std::wstring(L"c"), root.GetChildAt(2)->GetLabel().c_str());
    XMLNode* released = root.ReleaseChild(1);
    ASSERT_NE(nullptr, released);
    EXPECT_EQ(std::wstring(L"b"), released->GetLabel().c_str());
    delete released;
    EXPECT_EQ(nullptr, root.ReleaseChild(5));
    // This node lives on the stack, so RemoveChild must not delete a pointer it does not find
    // among the children.
    XMLNode stranger;
    root.RemoveChild(&stranger); // not a child: nothing happens
    root.RemoveChild(root.GetChildAt(0));
    ASSERT_EQ(1u, root.GetChildCount());
    EXPECT_EQ(std::wstring(L"c"), root.GetChildAt(0)->GetLabel().c_str());
}

// The walk goes depth first, a parent before its children and the children in document order.
TEST(XmlUtilsTests, FindNodeByLabelAndTraversalOrder)
{
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(reader.ParseMemory(std::string("<a><b><d/></b><c><d id=\"2\"/></c></a>")));
    XMLNode* root = reader.GetRoot();
    EXPECT_EQ(root, XMLUtils::FindNodeByLabel(root, L"a"));
    // Both <b> and <c> hold a <d>. The one under <b> comes first in document order and is the
    // match.
    EXPECT_EQ(root->GetChildAt(0)->GetChildAt(0), XMLUtils::FindNodeByLabel(root, L"d"));
    // Labels are compared with case, so "D" finds nothing.
    EXPECT_EQ(nullptr, XMLUtils::FindNodeByLabel(root, L"D"));

    // A false visit ends the walk, and every open node is still left.
    struct Recorder : XMLUtils::XMLNodeVisitor
    {
        std::wstring trail;
        bool Visit(const XMLNode* node, const XMLNode*, int depth) override
        {
            trail += L"+" + std::wstring(node->GetLabel().c_str()) + std::to_wstring(depth);
            return node->GetLabel() != Kel::String(L"d");
        }
        void Leave(const XMLNode* node, const XMLNode*, int) override
        {
            trail += L"-" + std::wstring(node->GetLabel().c_str());
        }
    } recorder;
    // The visit of the first <d> at depth 2 answers false. <c> is never entered, but d, b and a
    // are left in that order, so a visitor can pair its Visit and Leave work even on an early end.
    EXPECT_FALSE(XMLUtils::Traverse(static_cast<const XMLNode*>(root), recorder));
    EXPECT_EQ(std::wstring(L"+a0+b1+d2-d-b-a"), recorder.trail);
}

// Pins the exact layout: one space of indentation per level, text on the line of its element, and
// " />" for an element with neither text nor children.
TEST(XmlWriterTests, WritesTheDocumentLayout)
{
    KelXMLSAXDocumentReader reader;
    ASSERT_TRUE(reader.ParseMemory(std::string(kSmallDocument)));
    EXPECT_EQ(std::wstring(L"<?xml version=\"1.0\" encoding='UTF-8' standalone='yes' ?>\n"
                           L"<a x=\"1\">\n"
                           L" <b>hi</b>\n"
                           L" <c />\n"
                           L"</a>\n"),
              DocumentText(*reader.GetRoot()));

    XMLUtils::XMLWriteOptions options;
    options.utf8 = 0;
    options.standalone = 0;
    // The extra line goes out as given, right below the declaration. It is not escaped, so it has
    // to be valid XML by itself.
    options.extraHeaderLine = Kel::String(L"<!-- extra -->");
    std::wostringstream out;
    XMLNode leaf(L"t", L"a & b", XMLAttributeList());
    ASSERT_TRUE(XMLUtils::WriteDocumentText(out, leaf, options));
    EXPECT_EQ(std::wstring(L"<?xml version=\"1.0\" encoding='ISO-8859-1' standalone='no' ?>\n"
                           L"<!-- extra -->\n"
                           L"<t>a &amp; b</t>\n"),
              out.str());

    // A stream that has already failed must make the writer answer false.
    std::wostringstream failed;
    failed.setstate(std::ios_base::failbit);
    EXPECT_FALSE(XMLUtils::WriteDocumentText(failed, leaf, options));
}

// Quotes, angle brackets, ampersands, line breaks and tabs must survive a write and a read in both
// encodings.
TEST(XmlWriterTests, EscapedAttributesAndTextRoundTripThroughAFile)
{
    // A parser turns a raw line break or tab in an attribute value into a space, so this value
    // only comes back unchanged if both are written as character references.
    XMLAttributeList attributes{{L"q", L"say \"hi\" <now> & 'then'"}, {L"lines", L"one\ntwo\tthree"}};
    XMLNode root(L"root", L"", attributes);
    // U+00E9 has a byte in ISO-8859-1 but U+20AC has none, so the second encoding also needs a
    // character reference in the text.
    root.AppendChild(new XMLNode(L"t", L"1 < 2 && \"x\" > 'y' \u00e9\u20ac", XMLAttributeList()));
    for (bool utf8 : {true, false})
    {
        SCOPED_TRACE(utf8);
        std::string file = TempPath(utf8 ? "u.xml" : "l.xml");
        XMLUtils::XMLWriteOptions options;
        options.utf8 = utf8;
        ASSERT_TRUE(XMLUtils::WriteXMLDocument(Wide(file), root, options));
        KelXMLSAXDocumentReader reader;
        ASSERT_TRUE(reader.ParseFile(Wide(file), Kel::String()));
        EXPECT_TRUE(reader.GetErrorText().IsEmpty()) << reader.GetErrorText().c_str();
        XMLNode* back = reader.GetRoot();
        ASSERT_EQ(2u, back->GetAttributes().size());
        EXPECT_EQ(attributes[0].value, back->GetAttributes()[0].value);
        EXPECT_EQ(attributes[1].value, back->GetAttributes()[1].value);
        EXPECT_EQ(root.GetChildAt(0)->GetText(), back->GetChildText(L"t", L""));
    }
}

TEST(XmlWriterTests, EveryCharacterClassReadsBackAndNoTextAddsMarkup)
{
    // Text that XML holds comes back as it was; what it cannot hold (controls, a lone
    // surrogate, U+FFFE, U+FFFF) comes back as U+FFFD. The reader trims the element
    // text, so each one starts and ends with a letter.
    const std::wstring lone{wchar_t(0xDC00)};
    // A raw carriage return would be read back as a line feed, and a raw "]]>" is not allowed in
    // text, so both need escaping. U+007F is a legal XML character and stays as it is.
    const struct
    {
        std::wstring given, read;
    } texts[] = {
        {L"a</t><evil x=\"1\"/>]]><!-- &amp; &#x41; 'q' b", L"a</t><evil x=\"1\"/>]]><!-- &amp; &#x41; 'q' b"},
        {L"a\tb\nc\rd\r\ne", L"a\tb\nc\rd\r\ne"},
        {L"a\u00e9\u20ac\uFFFD\U0001F600\U0010FFFFb", L"a\u00e9\u20ac\uFFFD\U0001F600\U0010FFFFb"},
        {std::wstring(L"a") + wchar_t(1) + wchar_t(0x1F) + L"\x7f" + lone + L"\uFFFE\uFFFFb",
         L"a\uFFFD\uFFFD\x7f\uFFFD\uFFFD\uFFFDb"},
        {std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'}, L"a\U0001F600b"}, // a pair is its character
    };
    for (bool utf8 : {true, false})
        for (const auto& t : texts)
        {
            SCOPED_TRACE(testing::PrintToString(t.given) + (utf8 ? " UTF-8" : " ISO-8859-1"));
            // The second attribute and the sibling <u> act as guards: if the text under test broke
            // out of its place, their values or the counts below would change.
            XMLNode root(L"r", L"", XMLAttributeList{{L"v", t.given.c_str()}, {L"w", L"2"}});
            root.AppendChild(new XMLNode(L"t", t.given.c_str(), XMLAttributeList()));
            root.AppendChild(new XMLNode(L"u", L"3", XMLAttributeList()));
            XMLUtils::XMLWriteOptions options;
            options.utf8 = utf8;
            const std::string file = TempPath("classes.xml");
            ASSERT_TRUE(XMLUtils::WriteXMLDocument(Wide(file), root, options));
            KelXMLSAXDocumentReader reader;
            ASSERT_TRUE(reader.ParseFile(Wide(file), Kel::String()));
            // A file parse answers true for a malformed document too, so only the empty error text
            // shows that the written file was well-formed.
            EXPECT_TRUE(reader.GetErrorText().IsEmpty()) << reader.GetErrorText().c_str();
            const XMLNode* back = reader.GetRoot();
            ASSERT_EQ(2u, back->GetAttributes().size());
            EXPECT_EQ(t.read, back->GetAttribute(L"v", L"").c_str());
            ASSERT_EQ(2u, back->GetChildCount());
            EXPECT_EQ(t.read, back->GetChildText(L"t", L"").c_str());
            EXPECT_EQ(0u, back->GetChildAt(0)->GetChildCount());
            EXPECT_EQ(std::wstring(L"3"), back->GetChildText(L"u", L"").c_str());
        }
}

// Labels and attribute names cannot be escaped in XML, so each character that a name may not hold
// is replaced by an underscore and an empty name becomes a single one.
TEST(XmlWriterTests, NamesThatAreNoXMLNamesCannotAddMarkup)
{
    XMLNode root(L"r x=\"1\"><evil", L"", XMLAttributeList{{L"a b=\"c\" d", L"v"}, {L"", L"w"}, {L"1st", L"n"}});
    root.AppendChild(new XMLNode(L"", L"t", XMLAttributeList()));
    root.AppendChild(new XMLNode(L"caf\u00e9:\u4e2d\U00010400-1.x", L"", XMLAttributeList()));
    // In the first label the space, the equals sign, the quotes and the angle brackets each give
    // one underscore, hence r_x__1___evil. In "1st" only the digit is replaced, because a name may
    // not start with one.
    EXPECT_EQ(std::wstring(L"<?xml version=\"1.0\" encoding='UTF-8' standalone='yes' ?>\n"
                           L"<r_x__1___evil a_b__c__d=\"v\" _=\"w\" _st=\"n\">\n"
                           L" <_>t</_>\n"
                           L" <caf\u00e9:\u4e2d\U00010400-1.x />\n"
                           L"</r_x__1___evil>\n"),
              DocumentText(root));
    // In ISO-8859-1 a name may not take a character reference.
    EXPECT_NE(std::wstring::npos, DocumentText(root, false).find(L"<caf\u00e9:__-1.x />"));
    KelXMLSAXDocumentReader reader;
    // The declaration in the text says UTF-8, so the wide text has to be converted to those bytes
    // before it is parsed.
    EXPECT_TRUE(reader.ParseMemory(StringToUTF8(Kel::String(DocumentText(root))).c_str()));
    // Three attributes and two children, as built: no name was split into further markup.
    EXPECT_EQ(3u, reader.GetRoot()->GetAttributes().size());
    EXPECT_EQ(2u, reader.GetRoot()->GetChildCount());
}

// Compares raw bytes, so it also shows that the bytes match the declared encoding. U+00E9 is the
// single byte E9, while U+20AC, with no byte in ISO-8859-1, becomes &#8364;, its number in
// decimal.
TEST(XmlWriterTests, Latin1DocumentHoldsLatin1Bytes)
{
    XMLNode root(L"r", L"caf\u00e9 \u20ac", XMLAttributeList());
    std::string file = TempPath("latin.xml");
    XMLUtils::XMLWriteOptions options;
    options.utf8 = 0;
    ASSERT_TRUE(XMLUtils::WriteXMLDocument(Wide(file), root, options));
    EXPECT_EQ("<?xml version=\"1.0\" encoding='ISO-8859-1' standalone='yes' ?>\n<r>caf\xE9 &#8364;</r>\n",
              TestSupport::ReadFile(file));

    options.utf8 = 1;
    // Writes to the same path again; the older and different content must be gone completely.
    ASSERT_TRUE(XMLUtils::WriteXMLDocument(Wide(file), root, options));
    EXPECT_EQ("<?xml version=\"1.0\" encoding='UTF-8' standalone='yes' ?>\n<r>caf\xC3\xA9 \xE2\x82\xAC</r>\n",
              TestSupport::ReadFile(file));

    // The writer does not create missing folders; a file that cannot be opened is reported as
    // false.
    EXPECT_FALSE(XMLUtils::WriteXMLDocument(Wide(TempPath("no/such/folder/x.xml")), root, options));
}
