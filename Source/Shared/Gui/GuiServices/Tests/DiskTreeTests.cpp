/*
 * Lists, deletes, copies and renames items in a small real tree that is built afresh for each
 * test. The tree holds a link to a folder outside it, with a file behind that link, so an
 * operation that followed links would show up in the listing or by harming that file. Results are
 * checked twice: by what the call returns, and by what OnDisk and ReadFile then find.
 */
#include "DiskTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace DiskTest;

namespace {

// A folder listing comes in no fixed order, so the names are sorted before they are compared.
std::vector<std::string> Names(const DiskFileList& files)
{
    std::vector<std::string> names;
    for (const DiskFile& file : files)
        names.push_back(N(file.GetName()));
    std::sort(names.begin(), names.end());
    return names;
}

// A tree with files, a sub-folder, a hidden file, a link to a folder outside and a dangling link.
class DiskTree : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Outside = MakeFolder(Tmp() + "/outside");
        TestSupport::WriteFile(Tmp() + "/outside/precious.txt", "keep");
        m_Tree = MakeFolder(Tmp() + "/tree");
        // One call makes both "sub" and "deeper", as Create adds missing parents.
        MakeFolder(Tmp() + "/tree/sub/deeper");
        TestSupport::WriteFile(Tmp() + "/tree/a.TXT", "a");
        TestSupport::WriteFile(Tmp() + "/tree/b.log", "b");
        TestSupport::WriteFile(Tmp() + "/tree/.hidden", "h");
        TestSupport::WriteFile(Tmp() + "/tree/sub/c.txt", "c");
        TestSupport::WriteFile(Tmp() + "/tree/sub/deeper/d.txt", "d");
        // The target comes first and the place of the link second. If the link cannot be made, the
        // assertion fails and the test body is not run.
        ASSERT_TRUE(DiskObject::CreateSymbolicLink(W(Tmp() + "/outside"), W(Tmp() + "/tree/sub/out")));
    }

    DiskFolder m_Outside;
    DiskFolder m_Tree;
};

} // namespace

TEST_F(DiskTree, ListingAndFilters)
{
    DiskFolderList folders;
    DiskFileList files;
    // Direct children only: "deeper" and the files below "sub" do not appear, while the hidden
    // file does.
    m_Tree.ListContents(folders, files);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(N(folders[0].GetName()), "sub");
    EXPECT_EQ(Names(files), (std::vector<std::string>{".hidden", "a.TXT", "b.log"}));

    EXPECT_EQ(Names(m_Tree.GetFiles()), Names(files));
    // A lone dot leaves an empty extension, which acts as no filter at all.
    EXPECT_EQ(Names(m_Tree.GetFiles({L"."})), Names(files));
    // The dot before a wanted extension is optional and case is ignored, so ".txt" finds "a.TXT".
    EXPECT_EQ(Names(m_Tree.GetFiles({L".txt", L"log"})), (std::vector<std::string>{"a.TXT", "b.log"}));
    // "precious.txt" would match too, so its absence shows that the search does not go through the
    // link.
    EXPECT_EQ(Names(m_Tree.GetFilesRecursive({L"txt"})), (std::vector<std::string>{"a.TXT", "c.txt", "d.txt"}));
    // The link to a folder is listed as a file.
    EXPECT_EQ(Names(DiskFolder(m_Tree, L"sub").GetFiles()), (std::vector<std::string>{"c.txt", "out"}));
    EXPECT_TRUE(DiskFolder(W(Tmp() + "/missing")).GetFolders().empty());

    Kel::StringList list;
    list.Append(L"LOG");
    EXPECT_EQ(Names(m_Tree.GetFiles(list)), (std::vector<std::string>{"b.log"}));
    EXPECT_EQ(Names(m_Tree.GetFilesRecursive(list)), (std::vector<std::string>{"b.log"}));
}

TEST_F(DiskTree, FindFilesMatchesTheWholePathIgnoringCase)
{
    // The pattern may match anywhere in the path, so "$" is needed to tie it to the extension.
    EXPECT_EQ(Names(m_Tree.FindFiles(L"\\.txt$")), (std::vector<std::string>{"a.TXT", "c.txt", "d.txt"}));
    EXPECT_EQ(Names(m_Tree.FindFiles(L"DEEPER/")), (std::vector<std::string>{"d.txt"}));
    EXPECT_TRUE(m_Tree.FindFiles(L"nomatch").empty());
}

TEST_F(DiskTree, DeletingContentsNeverLeavesTheTree)
{
    m_Tree.DeleteContents(false);
    EXPECT_TRUE(m_Tree.Exists());
    // The link to a folder is no file, so it stays, and with it the sub-folder.
    EXPECT_TRUE(OnDisk(Tmp() + "/tree/sub/out"));
    EXPECT_FALSE(OnDisk(Tmp() + "/tree/a.TXT"));
    // Sub-folders that end up empty are removed along with the files.
    EXPECT_FALSE(OnDisk(Tmp() + "/tree/sub/deeper"));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/outside/precious.txt"), "keep");

    m_Tree.DeleteTree();
    // The link still keeps "sub" from being empty, and so the tree stays as well. Once the link is
    // deleted by hand, the next call can finish.
    EXPECT_TRUE(OnDisk(Tmp() + "/tree/sub"));
    ASSERT_TRUE(DiskObject::DeleteLink(W(Tmp() + "/tree/sub/out")));
    m_Tree.DeleteTree();
    EXPECT_FALSE(OnDisk(Tmp() + "/tree"));
    EXPECT_TRUE(OnDisk(Tmp() + "/outside/precious.txt"));
}

TEST_F(DiskTree, DeletingAFolderRemovesLinksNotTheirTargets)
{
    // Unlike DeleteTree, Delete also removes links themselves, so a single call clears the tree.
    EXPECT_TRUE(m_Tree.Delete());
    EXPECT_FALSE(OnDisk(Tmp() + "/tree"));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/outside/precious.txt"), "keep");
    // A folder object naming a link to a folder removes the link only.
    ASSERT_TRUE(DiskObject::CreateSymbolicLink(W(Tmp() + "/outside"), W(Tmp() + "/link")));
    EXPECT_TRUE(DiskFolder(W(Tmp() + "/link")).Delete());
    EXPECT_TRUE(OnDisk(Tmp() + "/outside/precious.txt"));
}

TEST_F(DiskTree, CopiesNeverOverwrite)
{
    const DiskFolder target = MakeFolder(Tmp() + "/target");
    const DiskFile a(m_Tree, L"a.TXT");
    EXPECT_TRUE(a.CopyTo(target));
    EXPECT_TRUE(a.CopyTo(target, L"renamed.txt"));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/target/renamed.txt"), "a");
    TestSupport::WriteFile(Tmp() + "/target/taken.txt", "mine");
    // A taken name makes the copy fail, and the file already there keeps its content.
    EXPECT_FALSE(a.CopyTo(DiskFile(target, L"taken.txt")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/target/taken.txt"), "mine");
    // ".." cannot name a child, so there is no valid target to copy to.
    EXPECT_FALSE(a.CopyTo(target, L".."));
    // The target folder has to exist already; CopyTo does not create it.
    EXPECT_FALSE(a.CopyTo(DiskFolder(W(Tmp() + "/nowhere"))));
    EXPECT_FALSE(DiskFile(m_Tree, L"missing").CopyTo(target));

    // A folder copy is made but reports false (it is not a file).
    EXPECT_FALSE(DiskFolder(m_Tree, L"sub").CopyTo(target));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/target/sub/deeper/d.txt"), "d");
}

TEST_F(DiskTree, CopyContentsAndCopyPath)
{
    const DiskFolder fresh(W(Tmp() + "/fresh"));
    // The target folder does not exist yet and is made by the call.
    EXPECT_TRUE(m_Tree.CopyContentsTo(fresh));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/fresh/sub/deeper/d.txt"), "d");
    // A link to a folder is no file: it is not copied, and what it points to is not either.
    EXPECT_FALSE(OnDisk(Tmp() + "/fresh/sub/out"));

    // Copying into a folder inside the source ends.
    m_Tree.CopyContentsTo(DiskFolder(m_Tree, L"copy"));
    EXPECT_TRUE(OnDisk(Tmp() + "/tree/copy/sub/c.txt"));
    // The new folder lies inside the source, so it must be left out of its own copy, or the
    // copying would go on without end.
    EXPECT_FALSE(OnDisk(Tmp() + "/tree/copy/copy"));

    const DiskFolder crowded = MakeFolder(Tmp() + "/crowded");
    TestSupport::WriteFile(Tmp() + "/crowded/other", "");
    // False here does not mean that nothing was copied: the target already held a file, yet the
    // contents of the tree were added beside it.
    EXPECT_FALSE(m_Tree.CopyContentsTo(crowded));
    EXPECT_TRUE(OnDisk(Tmp() + "/crowded/a.TXT"));

    EXPECT_TRUE(DiskObject::CopyPath(m_Tree.GetPath(), W(Tmp() + "/viaPath")));
    EXPECT_TRUE(OnDisk(Tmp() + "/viaPath/b.log"));
    TestSupport::WriteFile(Tmp() + "/existing.txt", "old");
    // A source that is missing must leave the existing target as it was.
    EXPECT_FALSE(DiskObject::CopyPath(W(Tmp() + "/none.txt"), W(Tmp() + "/existing.txt")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/existing.txt"), "old");
    // CopyPath replaces an existing file when the target path names it, which CopyTo refuses to
    // do.
    EXPECT_TRUE(DiskObject::CopyPath(W(Tmp() + "/tree/b.log"), W(Tmp() + "/existing.txt")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/existing.txt"), "b");
    // The missing folders "new" and "place" are created on the way.
    EXPECT_TRUE(DiskObject::CopyPath(W(Tmp() + "/tree/b.log"), W(Tmp() + "/new/place/c.log")));
    MakeFolder(Tmp() + "/into");
    EXPECT_TRUE(DiskObject::CopyPath(W(Tmp() + "/tree/b.log"), W(Tmp() + "/into")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/into/b.log"), "b");
    // When the target is a folder, the file goes inside under its own name. That name is taken
    // after the first copy, and this route does not overwrite.
    EXPECT_FALSE(DiskObject::CopyPath(W(Tmp() + "/tree/b.log"), W(Tmp() + "/into")));
}

TEST_F(DiskTree, Renaming)
{
    DiskFile file(m_Tree, L"a.TXT");
    // A rename onto an existing name is refused, and both files stay as they are.
    EXPECT_FALSE(file.Rename(L"b.log"));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/tree/b.log"), "b");
    EXPECT_TRUE(file.Rename(L"z.txt"));
    // After a successful rename this object follows the file to its new name.
    EXPECT_EQ(N(file.GetName()), "z.txt");
    EXPECT_FALSE(OnDisk(Tmp() + "/tree/a.TXT"));
    EXPECT_FALSE(file.Rename(L".."));

    const DiskFolder sub(m_Tree, L"sub");
    EXPECT_FALSE(sub.Rename(L"sub"));
    EXPECT_TRUE(OnDisk(Tmp() + "/tree/sub/c.txt"));
    ASSERT_TRUE(DiskObject::DeleteLink(W(Tmp() + "/tree/sub/out")));
    EXPECT_TRUE(sub.Rename(L"moved"));
    // The object is const, so the rename changes the disk but not the path it holds, which now
    // names a folder that is gone.
    EXPECT_EQ(N(sub.GetName()), "sub");
    EXPECT_FALSE(sub.Exists());
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/tree/moved/deeper/d.txt"), "d");
}

TEST_F(DiskTree, SetExtension)
{
    DiskFile file(m_Tree, L"b.log");
    // The second argument decides whether the file on disk is renamed too, and the third whether
    // the extension is added instead of replaced. With both false only the object changes, so
    // "b.log" stays on disk.
    file.SetExtension(L"txt", false, false);
    EXPECT_EQ(N(file.GetName()), "b.txt");
    EXPECT_TRUE(OnDisk(Tmp() + "/tree/b.log"));
    file.SetExtension(L"bak", false, true);
    EXPECT_EQ(N(file.GetName()), "b.txt.bak");
    // An empty extension strips the last one together with its dot.
    file.SetExtension(L"", false, false);
    EXPECT_EQ(N(file.GetName()), "b.txt");

    DiskFile onDisk(m_Tree, L"b.log");
    onDisk.SetExtension(L"out", true, false);
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/tree/b.out"), "b");
    EXPECT_FALSE(OnDisk(Tmp() + "/tree/b.log"));
}
