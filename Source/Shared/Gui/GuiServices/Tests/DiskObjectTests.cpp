/*
 * Follows a path object from its unset state, through URL text and the building of children and
 * parents, to creating, measuring and deleting real items. An object can hold a path that does not
 * exist, so the text checks use made-up paths such as /base, while the disk checks work under
 * Tmp(). Refused input shows up as an object that is not set or as a false result.
 */
#include "DiskTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace DiskTest;

TEST(DiskObject, NotSetGivesEmptyAnswers)
{
    const DiskFile none;
    const DiskFile empty(W(""));
    // A default-constructed object and one built from empty text must give the same answers
    // through the common base class.
    for (const DiskObject* object : {static_cast<const DiskObject*>(&none), static_cast<const DiskObject*>(&empty)})
    {
        EXPECT_FALSE(object->IsSet());
        EXPECT_TRUE(object->GetPath().IsEmpty());
        EXPECT_TRUE(object->GetFileSystemPath().IsEmpty());
        EXPECT_FALSE(object->Exists());
        // The value -1 keeps "no such object" apart from a file of size 0.
        EXPECT_EQ(object->GetSize(), -1);
        EXPECT_FALSE(object->Delete());
        EXPECT_EQ(N(object->GetPathWithSlash()), "/");
        EXPECT_TRUE(object->GetName().IsEmpty());
        EXPECT_FALSE(object->GetParentFolder().IsSet());
    }
    EXPECT_TRUE(none.IsSame(empty));
    // An unset object also compares as the same as the root, so IsSame does not tell whether a
    // path is set.
    EXPECT_TRUE(none.IsSame(DiskFolder(W("/"))));
    EXPECT_EQ(DiskFile::FromURLText(W("http://x/y")).GetPath().GetLength(), 0u);
}

TEST(DiskObject, LocationTextAndIdentity)
{
    const DiskFile file(W("/a b/c%.txt"));
    const DiskFolder folder(W("/a b/c%.txt"));
    // A percent sign in the path is itself escaped, as "%25", so that decoding the URL gives the
    // original path back. The folder form differs by its trailing slash.
    EXPECT_EQ(N(file.GetURLText()), "file:///a%20b/c%25.txt");
    EXPECT_EQ(N(folder.GetURLText()), "file:///a%20b/c%25.txt/");
    EXPECT_EQ(N(file.GetPath()), "/a b/c%.txt");
    EXPECT_EQ(N(folder.GetPath()), "/a b/c%.txt");
    EXPECT_EQ(N(folder.GetPathWithSlash()), "/a b/c%.txt/");
    // IsSame looks at the location alone, whereas == also keeps a file and a folder at one path
    // apart.
    EXPECT_TRUE(file.IsSame(folder));
    EXPECT_FALSE(file == folder);
    EXPECT_TRUE(DiskFile::FromURLText(file.GetURLText()) == file);
    EXPECT_EQ(std::string(file.GetFileSystemPathUTF8().c_str()), "/a b/c%.txt");

    // The caller owns the URL that CreateURL returns. An object that is not set gives null, as
    // checked below.
    std::unique_ptr<DiskURL> url(file.CreateURL());
    ASSERT_TRUE(url);
    EXPECT_TRUE(DiskFile::FromURL(*url) == file);
    EXPECT_EQ(DiskFile::FromURLText(W("not a url")).CreateURL(), nullptr);

    // Non-ASCII paths are stored as escaped UTF-8 and come back whole.
    const Kel::String accented(L"/tmp/\u00e9t\u00e9");
    EXPECT_EQ(N(DiskFolder(accented).GetURLText()), "file:///tmp/%C3%A9t%C3%A9/");
    EXPECT_TRUE(DiskFolder(accented).GetPath() == accented);
    const Kel::String astral(L"/tmp/\U0001F600.txt");
    EXPECT_EQ(N(DiskFile(astral).GetURLText()), "file:///tmp/%F0%9F%98%80.txt");
    EXPECT_TRUE(DiskFile(astral).GetPath() == astral);
}

TEST(DiskObject, ChildrenStayDirectlyInTheirFolder)
{
    const DiskFolder base(W("/base"));
    struct Case
    {
        const wchar_t* name;
        const char* path;
    };
    // Each slash or backslash in a child name is replaced by the text "%20", so the name remains a
    // single component. "%2e%2e" stays as written instead of turning into "..", and three dots are
    // an ordinary name.
    const Case cases[] = {
        {L"plain", "/base/plain"},   {L"a/b", "/base/a%20b"},
        {L"a\\b", "/base/a%20b"},    {L"../../etc/passwd", "/base/..%20..%20etc%20passwd"},
        {L"%2e%2e", "/base/%2e%2e"}, {L"...", "/base/..."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(N(DiskFile(base, c.name).GetPath()), c.path) << N(c.name);
        EXPECT_EQ(N(DiskFolder(base, c.name).GetPath()), c.path) << N(c.name);
        EXPECT_TRUE(DiskFile(base, c.name).GetParentFolder().IsSame(base));
    }
    for (const wchar_t* refused : {L".", L".."})
    {
        EXPECT_FALSE(DiskFile(base, refused).IsSet());
        EXPECT_FALSE(DiskFolder(base, refused).IsSet());
    }
    EXPECT_FALSE(DiskFile(DiskFolder(), L"x").IsSet());
    // An empty extension adds no dot here, unlike MakeUnique, which turns "Notes" into "Notes.".
    EXPECT_EQ(N(DiskFile(base, L"notes", L"").GetName()), "notes");
    EXPECT_EQ(N(DiskFile(base, L"notes", L"txt").GetName()), "notes.txt");
    // GetSubFolder does follow "..", which the child constructors refuse.
    EXPECT_EQ(N(DiskFolder(W("/a/b")).GetSubFolder(L"..").GetPath()), "/a");
    EXPECT_EQ(N(DiskFolder(W("/a/b")).GetSubFolder(L"...").GetPath()), "/a/b/...");
}

TEST(DiskObject, ParentsAndRelativeConstruction)
{
    // The root is its own parent, so a loop that climbs through parents has to stop there itself.
    EXPECT_EQ(N(DiskFolder(W("/")).GetParentFolder().GetPath()), "/");
    EXPECT_EQ(N(DiskFile(W("/a")).GetParentFolder().GetPath()), "/");
    EXPECT_EQ(N(DiskFile(W("/a/b/c.txt")).GetParentFolder().GetURLText()), "file:///a/b/");
    const DiskFolder base(W("/x/y"));
    EXPECT_EQ(N(DiskFile::FromRelativePath(base, W("../z/f.txt")).GetPath()), "/x/z/f.txt");
    EXPECT_EQ(N(DiskFolder::FromRelativePath(base, W("./sub")).GetURLText()), "file:///x/y/sub/");
    EXPECT_FALSE(DiskFile::FromRelativePath(DiskFolder(), W("a")).IsSet());

    // Relative paths are resolved against the current folder, which belongs to the whole process,
    // so it is moved to a known place first.
    ASSERT_EQ(::chdir(Tmp().c_str()), 0);
    EXPECT_EQ(N(DiskFile::ResolvePath(W("rel/f")).GetPath()), Tmp() + "/rel/f");
    EXPECT_EQ(N(DiskFile::ResolvePath(W("/abs/f")).GetPath()), "/abs/f");
    EXPECT_EQ(N(DiskFolder::GetCurrentFolder().GetPath()), Tmp());
    MakeFolder(Tmp() + "/here");
    EXPECT_EQ(N(DiskFolder::LocateFolder(W("here")).GetPath()), Tmp() + "/here");
    // LocateFolder wants the folder to exist; ResolvePath above accepted "rel/f" without one.
    EXPECT_FALSE(DiskFolder::LocateFolder(W("missing")).IsSet());
}

TEST(DiskObject, ExistenceCreationAndDeletion)
{
    const DiskFolder root(W("/"));
    EXPECT_TRUE(root.Exists());
    EXPECT_TRUE(root.Create());

    const DiskFolder deep(W(Tmp() + "/one/two/three"));
    EXPECT_FALSE(deep.Exists());
    // A missing folder counts as empty, yet DeleteIfEmpty returns false because nothing was there
    // to delete.
    EXPECT_TRUE(deep.IsEmpty());
    EXPECT_FALSE(deep.DeleteIfEmpty());
    EXPECT_TRUE(deep.Create());
    EXPECT_TRUE(deep.Exists());
    // Exists checks the kind as well as the presence, so a folder's path is not an existing file,
    // nor the other way round below.
    EXPECT_FALSE(DiskFile(deep.GetPath()).Exists());

    const DiskFile file(deep, L"f.txt");
    TestSupport::WriteFile(N(file.GetPath()), "12345");
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(DiskFolder(file.GetPath()).Exists());
    EXPECT_EQ(file.GetSize(), 5);
    EXPECT_EQ(file.GetFileSize(), 5);
    EXPECT_FALSE(deep.IsEmpty());
    EXPECT_FALSE(deep.DeleteIfEmpty());

    // The class of the new object is chosen by what is on disk at the path, and the result is null
    // when nothing is there.
    std::unique_ptr<DiskObject> asFile = DiskObject::CreateForPath(file.GetPath());
    ASSERT_TRUE(asFile);
    EXPECT_TRUE(dynamic_cast<DiskFile*>(asFile.get()));
    std::unique_ptr<DiskObject> asFolder = DiskObject::CreateForPath(deep.GetPath());
    ASSERT_TRUE(asFolder);
    EXPECT_TRUE(dynamic_cast<DiskFolder*>(asFolder.get()));
    EXPECT_FALSE(DiskObject::CreateForPath(W(Tmp() + "/nothing")));

    const DiskFolder one(W(Tmp() + "/one"));
    EXPECT_TRUE(one.Delete());
    EXPECT_FALSE(OnDisk(Tmp() + "/one"));
    EXPECT_FALSE(one.Delete());

    DiskFile cleared(W("/x"));
    cleared.Clear();
    EXPECT_FALSE(cleared.IsSet());
}

TEST(DiskObject, SizeOfAHugeFileWrapsButFileSizeIsTrue)
{
    const std::string path = Tmp() + "/huge";
    // This is 3221225472, above the 2147483647 that a signed 32-bit number can hold, so GetSize
    // comes out negative while GetFileSize keeps the value. The cast makes the shift itself run in
    // 64 bits.
    const int64_t threeGiB = int64_t(3) << 30;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, threeGiB), 0); // sparse: no real space used
    ::close(fd);
    const DiskFile file(W(path));
    EXPECT_LT(file.GetSize(), 0);
    EXPECT_EQ(file.GetFileSize(), threeGiB);
}
