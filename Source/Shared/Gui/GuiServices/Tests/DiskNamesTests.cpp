/*
 * Checks how a disk path is handled as text: splitting off name and extension, replacing illegal
 * characters, choosing unused names, and converting between absolute and relative paths. Most
 * tests walk a table of cases and print the input of a failing row. The unique-name and ancestor
 * tests also depend on what exists on disk, so they first make folders under Tmp(). W turns narrow
 * literals into Kel::String, and N turns results back for comparison.
 */
#include "DiskTestSupport.h"

#include <gtest/gtest.h>

using namespace DiskTest;

TEST(DiskNames, NamesAndExtensions)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* extension;
        const char* stem;
    };
    // The extension starts after the last dot, so "a.tar.gz" splits into "a.tar" and "gz". A
    // leading dot counts as well: ".settings" has an empty stem and the extension "settings".
    const Case cases[] = {
        {"/f/report.txt", "report.txt", "txt", "report"}, {"/f/.settings", ".settings", "settings", ""},
        {"/f/a.tar.gz", "a.tar.gz", "gz", "a.tar"},       {"/f/README", "README", "", "README"},
        {"/f/a%20b.txt", "a b.txt", "txt", "a b"},
    };
    for (const Case& c : cases)
    {
        const DiskFile file(W(c.path));
        EXPECT_EQ(N(file.GetName()), c.name) << c.path;
        EXPECT_EQ(N(file.GetExtension()), c.extension) << c.path;
        EXPECT_EQ(N(file.GetNameWithoutExtension()), c.stem) << c.path;
    }
    // GetName decodes percent escapes unless it is passed false, so the same path gives "a b.txt"
    // in the table and "a%20b.txt" here.
    EXPECT_EQ(N(DiskFile(W("/f/a%20b.txt")).GetName(false)), "a%20b.txt");
    // "%zz" is not a valid hex escape, and the whole name then comes back empty rather than partly
    // decoded.
    EXPECT_TRUE(DiskFile(W("/f/bad%zz")).GetName(true).IsEmpty());
    EXPECT_TRUE(DiskFile(W("/f/x.txt")).HasExtension(L"TXT"));
    EXPECT_FALSE(DiskFile(W("/f/x.txt")).HasExtension(L"tx"));
    // Decomposed names come back composed.
    EXPECT_TRUE(DiskFile(Kel::String(L"/f/e\u0301")).GetName() == Kel::String(L"\u00e9"));
    EXPECT_TRUE(DiskFile(Kel::String(L"/f/e\u0301")).GetNormalizedName() == Kel::String(L"\u00e9"));
}

TEST(DiskNames, IllegalCharactersAndURLText)
{
    EXPECT_EQ(DiskObject::GetIllegalNameCharacters().GetLength(), 10u);
    EXPECT_EQ(DiskObject::GetIllegalPathCharacters().GetLength(), 7u);
    EXPECT_TRUE(DiskObject::ContainsIllegalNameCharacter(L"a:b"));
    EXPECT_FALSE(DiskObject::ContainsIllegalNameCharacter(L"a b"));
    // Each illegal character becomes one space, so the length of the text does not change.
    Kel::String text(L"a<b>c|d");
    DiskObject::ReplaceIllegalNameCharacters(text);
    EXPECT_EQ(N(text), "a b c d");
    EXPECT_TRUE(DiskObject::HasNoBackslash(L"a/b"));
    EXPECT_EQ(N(DiskObject::GetNameAfterBackslash(L"C:\\dir\\file.txt")), "file.txt");
    // Text without a backslash gives an empty result, not the text itself.
    EXPECT_TRUE(DiskObject::GetNameAfterBackslash(L"plain").IsEmpty());
    EXPECT_TRUE(DiskObject::IsURLText(L"ftp://x"));
    EXPECT_FALSE(DiskObject::IsURLText(L"file://x"));
    EXPECT_FALSE(DiskObject::IsURLText(L"ftp:/"));

    // Both ':' and '?' in the last component turn into spaces, while the folder part of the path
    // is kept.
    DiskFile file(W("/f/a:b?.txt"));
    file.MakeNameLegal();
    EXPECT_EQ(N(file.GetPath()), "/f/a b .txt");
}

TEST(DiskNames, SanitisedFileNames)
{
    struct Case
    {
        const wchar_t* in;
        bool keepSpaces;
        bool allowDot;
        const wchar_t* out;
    };
    // With spaces kept, illegal characters become spaces, runs of spaces shrink to one and the
    // ends are trimmed. "/:*?" has nothing left after that, so "filename" stands in. A dot becomes
    // a space unless allowDot is set, and a tab between letters survives when spaces are kept.
    const Case cases[] = {
        {L"a/b:c", true, false, L"a b c"},
        {L"  a   b  ", true, false, L"a b"},
        {L"a b\tc", false, false, L"abc"},
        {L"/:*?", true, false, L"filename"},
        {L"r\u00e9sum\u00e9.doc", true, false, L"r\u00e9sum\u00e9 doc"},
        {L"r\u00e9sum\u00e9.doc", true, true, L"r\u00e9sum\u00e9.doc"},
        {L"keep$-_@~`!(){}^#&'+,;=[]", true, false, L"keep$-_@~`!(){}^#&'+,;=[]"},
        {L"a\tb", true, false, L"a\tb"},
    };
    for (const Case& c : cases)
    {
        Kel::String name(c.in);
        DiskObject::SanitiseFileName(name, c.keepSpaces, c.allowDot);
        EXPECT_TRUE(name == Kel::String(c.out)) << N(c.in) << " -> " << N(name);
    }
    EXPECT_TRUE(DiskObject::GetSanitisedFileName(L" x.y ", true) == Kel::String(L"x.y"));
}

TEST(DiskNames, UniqueNames)
{
    const DiskFolder folder = MakeFolder(Tmp() + "/unique");
    auto touch = [&](const char* name) { TestSupport::WriteFile(N(folder.GetPath()) + "/" + name, ""); };
    struct Case
    {
        const wchar_t* name;
        const wchar_t* extension;
        const char* result;
    };
    // This must run before the touch calls: the plain name is returned only while no such file
    // exists.
    EXPECT_EQ(N(DiskFile::MakeUnique(folder, L"Report", L"txt", false).GetName()), "Report.txt");
    touch("Report.txt");
    touch("Report (1).txt");
    // "Report" and "Report (1)" are taken, so "Report" moves on to 2. A name already ending in a
    // bracketed number counts on from it, so 3 gives 4. Brackets without a number are ordinary
    // text, and an empty extension still leaves a dot.
    const Case cases[] = {
        {L"Report", L"txt", "Report (2).txt"},     {L"Report (3)", L"txt", "Report (4).txt"},
        {L"Report (1)", L"txt", "Report (2).txt"}, {L"Report ()", L"txt", "Report ().txt"},
        {L"Report (x)", L"txt", "Report (x).txt"}, {L"Notes", L"", "Notes."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(DiskFile::MakeUnique(folder, c.name, c.extension, false).GetName()), c.result) << N(c.name);
    EXPECT_EQ(N(DiskFile::MakeUnique(folder, DiskFile(W("/x/Report.txt")), false).GetName()), "Report (2).txt");

    // With true as the last argument the given name and extension are ignored: 14 characters are
    // "temp" plus ten digits.
    const std::string temporary = N(DiskFile::MakeUnique(folder, L"ignored", L"txt", true).GetName());
    ASSERT_EQ(temporary.size(), 14u);
    EXPECT_EQ(temporary.substr(0, 4), "temp");
    EXPECT_EQ(temporary.find_first_not_of("0123456789", 4), std::string::npos);
}

TEST(DiskNames, RelativePaths)
{
    struct Case
    {
        const char* target;
        const char* base;
        const char* relative;
    };
    // Shared leading folders drop out, ignoring case, and each base folder left over adds one
    // "..". From "/a/d/e" to "/x/c.txt" nothing below the root is shared, so three are needed.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/d", "../b/c.txt"},
        {"/a/d/c.txt", "/a/d", "c.txt"},
        {"/A/D/c.txt", "/a/d", "c.txt"},
        {"/x/c.txt", "/a/d/e", "../../../x/c.txt"},
    };
    for (const Case& c : cases)
    {
        Kel::String path = W(c.target);
        EXPECT_TRUE(DiskObject::MakeRelativePath(path, DiskFolder(W(c.base)))) << c.target;
        EXPECT_EQ(N(path), c.relative) << c.target;
        DiskObject::MakeAbsolutePath(path, DiskFolder(W(c.base)));
        // The "/A/D" row is let off because its relative form is just "c.txt", which takes its
        // folders back from the base as "/a/d".
        EXPECT_TRUE(DiskFile(path).IsSame(DiskFile(W(c.target))) || c.target[1] == 'A') << N(path);
    }
    const PathComponents components = DiskObject::SplitFilePath(DiskFile(W("/a/b/c.txt")));
    ASSERT_EQ(components.size(), 4u);
    // The leading slash yields an empty first component, which is what lets the join restore an
    // absolute path.
    EXPECT_TRUE(components[0].IsEmpty());
    EXPECT_EQ(N(components[3]), "c.txt");
    EXPECT_EQ(N(DiskObject::JoinPathComponents(components)), "/a/b/c.txt");
    EXPECT_TRUE(DiskObject::RelativePathFromComponents({}, components).IsEmpty());
    EXPECT_TRUE(DiskObject::RelativePathFromComponents({L"x"}, {L"y"}).IsEmpty());
    EXPECT_TRUE(DiskObject::RelativePathFromComponents(components, components).IsEmpty());
}

TEST(DiskNames, ExistingAncestor)
{
    MakeFolder(Tmp() + "/have");
    // Starts as true so that the call is seen to set it to false.
    bool reachedTop = true;
    DiskFolder ancestor = DiskFolder::GetExistingAncestor(DiskFile(W(Tmp() + "/have/no/not/f")), reachedTop);
    EXPECT_EQ(N(ancestor.GetPath()), Tmp() + "/have");
    EXPECT_FALSE(reachedTop);
    ancestor = DiskFolder::GetExistingAncestor(DiskFile(W("/f")), reachedTop);
    EXPECT_EQ(N(ancestor.GetPath()), "/");
    EXPECT_TRUE(reachedTop);
}
