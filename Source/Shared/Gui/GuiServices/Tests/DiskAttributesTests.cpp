/*
 * Checks what the disk classes report about real files: times, lock and visibility, symbolic
 * links, the current directory and changes noticed between two looks. The tests work under Tmp()
 * and use stat or the Platform time setter where the expected state must come from outside the
 * classes. Missing paths are asked too, because they have fixed answers. Steps within a test build
 * on one another, as the same path is stamped, locked or relinked repeatedly, so their order
 * matters.
 */
#include "DiskTestSupport.h"
#include "Gui/GuiServices/WatchedFile.h"
#include "Platform/PlatformFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DiskTest;

TEST(DiskAttributes, Times)
{
    // A missing file answers 0x7FFFFFFF, the largest signed 32-bit number, while a missing folder
    // answers 0. Callers comparing times must allow for both.
    EXPECT_EQ(DiskFile(W(Tmp() + "/missing")).GetModificationTime(), 0x7FFFFFFF);
    EXPECT_EQ(DiskFile(W(Tmp() + "/missing")).GetCreationTime(), 0x7FFFFFFF);
    EXPECT_EQ(DiskFolder(W(Tmp() + "/missing")).GetModificationTime(), 0);
    EXPECT_TRUE(DiskFile(W(Tmp() + "/missing")).GetModificationDateText().IsEmpty());

    const std::string path = Tmp() + "/dated";
    TestSupport::WriteFile(path, "x");
    // Midnight UTC on 1 January 2010: 14610 days of 86400 seconds.
    const int64_t newYear2010 = 1262304000;
    ASSERT_TRUE(Platform::SetModificationTime(path, newYear2010));
    const DiskFile file(W(path));
    EXPECT_EQ(file.GetModificationTime(), 1262304000);
    EXPECT_FALSE(file.GetModificationDateText().IsEmpty());
    Kel::String text;
    int seconds = 0;
    // Not every file system records a birth time; without one, the creation time is the same value
    // as for a missing file.
    if (file.GetCatalogTime(true, text, seconds))
    {
        EXPECT_GT(seconds, 1262304000); // birth time: now, not the stamped time
    }
    else
    {
        EXPECT_EQ(file.GetCreationTime(), 0x7FFFFFFF);
    }

    // Dates past 2038 wrap modulo 2^32.
    ASSERT_TRUE(Platform::SetModificationTime(path, int64_t(1) << 32));
    // 2^32 is 4294967296, whose low 32 bits are all 0.
    EXPECT_EQ(file.GetModificationTime(), 0);
    EXPECT_GT(DiskFolder(W(Tmp())).GetCreationTime(), 0);
}

TEST(DiskAttributes, LockedAndInvisible)
{
    TestSupport::WriteFile(Tmp() + "/plain", "");
    TestSupport::WriteFile(Tmp() + "/.dotted", "");
    DiskFile plain(W(Tmp() + "/plain"));
    DiskFile dotted(W(Tmp() + "/.dotted"));
    EXPECT_FALSE(plain.IsLocked());
    EXPECT_FALSE(plain.IsInvisible());
    EXPECT_TRUE(dotted.IsInvisible());
    EXPECT_FALSE(plain.SetFlags(2, 2));
    // Unlocking a file that is not locked counts as success.
    EXPECT_TRUE(plain.SetLocked(false));
    EXPECT_TRUE(plain.SetLocked(true));
    EXPECT_TRUE(plain.IsLocked());
    struct stat info;
    ::stat((Tmp() + "/plain").c_str(), &info);
    // Locking shows on disk as the loss of the owner's write permission.
    EXPECT_FALSE(info.st_mode & S_IWUSR);
    EXPECT_TRUE(plain.SetLocked(false));
    EXPECT_FALSE(plain.IsLocked());
    // Invisibility is the name here: it can be read but not changed in place.
    EXPECT_TRUE(dotted.SetInvisible(true));
    EXPECT_FALSE(dotted.SetInvisible(false));
    EXPECT_FALSE(plain.SetInvisible(true));
    EXPECT_FALSE(DiskFile(W(Tmp() + "/missing")).SetLocked(true));
    EXPECT_FALSE(DiskFile(W(Tmp() + "/missing")).IsLocked());

    plain.SetDefaultPermissions();
    ::stat((Tmp() + "/plain").c_str(), &info);
    // The mask 07777 also covers the set-id and sticky bits, so these must be clear besides the
    // rwxrwxr-x permissions.
    EXPECT_EQ(info.st_mode & 07777, 0775u);
    EXPECT_GT(plain.GetFreeSpaceKB(), 0);
    EXPECT_EQ(DiskFile(W(Tmp() + "/missing")).GetFreeSpaceKB(), 0);
}

TEST(DiskAttributes, SymbolicLinks)
{
    TestSupport::WriteFile(Tmp() + "/target", "t");
    const Kel::String link = W(Tmp() + "/link");
    EXPECT_TRUE(DiskObject::CreateSymbolicLink(W(Tmp() + "/target"), link));
    EXPECT_TRUE(DiskObject::IsSymbolicLink(link));
    EXPECT_EQ(N(DiskObject::ReadSymbolicLink(link)), Tmp() + "/target");
    // Creating a link where one already stands replaces it, and the new target need not exist. An
    // ordinary file in that place is refused and keeps its content, as the checks below show.
    EXPECT_TRUE(DiskObject::CreateSymbolicLink(W("/elsewhere"), link));
    EXPECT_EQ(N(DiskObject::ReadSymbolicLink(link)), "/elsewhere");
    EXPECT_FALSE(DiskObject::CreateSymbolicLink(W("/x"), W(Tmp() + "/target")));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/target"), "t");
    EXPECT_FALSE(DiskObject::IsSymbolicLink(W(Tmp() + "/target")));
    EXPECT_TRUE(DiskObject::ReadSymbolicLink(W(Tmp() + "/target")).IsEmpty());
    EXPECT_TRUE(DiskObject::DeleteLink(link));
    EXPECT_FALSE(DiskObject::DeleteLink(link));
}

TEST(DiskAttributes, CurrentDirectoryAndBundle)
{
    const DiskFolder folder = MakeFolder(Tmp() + "/cwd");
    // The current directory belongs to the whole process, so the change outlasts this test's body.
    folder.SetAsCurrentDirectory();
    EXPECT_TRUE(DiskFolder::GetCurrentFolder().IsSame(folder));
    EXPECT_EQ(folder.CreateBundle(), nullptr);
}

TEST(DiskAttributes, WatchedFileNoticesChanges)
{
    const std::string path = Tmp() + "/watched";
    WatchedFile watched(W(path));
    EXPECT_FALSE(watched.GetExists());
    // Missing at construction and still missing now is no change; the file appearing later is one.
    watched.Check();
    EXPECT_FALSE(watched.IsChanged());

    TestSupport::WriteFile(path, "x");
    ASSERT_TRUE(Platform::SetModificationTime(path, 1000000));
    watched.Check();
    EXPECT_TRUE(watched.IsChanged());
    EXPECT_EQ(watched.GetModificationTime(), 1000000);

    WatchedFile second(W(path));
    // The second watcher starts from 1000000, the stamp left above. Going back to 999 is not
    // reported, but going forward to 2000000 is.
    ASSERT_TRUE(Platform::SetModificationTime(path, 999));
    second.Check();
    EXPECT_FALSE(second.IsChanged());
    ASSERT_TRUE(Platform::SetModificationTime(path, 2000000));
    second.Check();
    EXPECT_TRUE(second.IsChanged());

    WatchedFile third(W(path));
    ::unlink(path.c_str());
    // Disappearance counts as a change, although there is no newer time to compare.
    third.Check();
    EXPECT_TRUE(third.IsChanged());
    EXPECT_FALSE(third.GetExists());
}
