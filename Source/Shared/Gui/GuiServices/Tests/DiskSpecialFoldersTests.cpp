/*
 * Checks how the environment and the live GuiApplication decide where the special folders lie. A
 * test sets a variable or creates an application object, asks for a folder and compares its path;
 * a changed variable takes effect at the next call. The application objects sit in scopes because
 * their company and product names count only while they live. Temporary files, and the holder that
 * deletes its contents when destroyed, are covered at the end.
 */
#include "DiskTestSupport.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/TemporaryDiskObjects.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace DiskTest;

namespace {

GuiApplicationInfo Info(const wchar_t* company, const wchar_t* product)
{
    return GuiApplicationInfo(company, L"Short", product, L"Alternate", L"Preferences", L"org.example.test", L"");
}

// The variable must be set, since a std::string cannot be built from a null pointer. Returning a
// copy keeps the value valid after a later setenv.
std::string Env(const char* name)
{
    return std::getenv(name);
}

} // namespace

TEST(DiskSpecialFolders, ApplicationSupportFolders)
{
    const std::string data = Env("XDG_DATA_HOME");
    EXPECT_EQ(N(DiskFolder::GetUserApplicationSupportFolder(false, false).GetPath()), data);
    // Without an application object the company part falls back to "Vorn", and no product part is
    // added although both flags are true.
    EXPECT_EQ(N(DiskFolder::GetUserApplicationSupportFolder(true, true).GetPath()), data + "/Vorn");
    {
        // An empty company name falls back in the same way, but the product name is now known and
        // is used.
        GuiApplication app(Info(L"", L"Product"), 0, nullptr);
        EXPECT_EQ(N(DiskFolder::GetUserApplicationSupportFolder(true, false).GetPath()), data + "/Vorn");
        EXPECT_EQ(N(DiskFolder::GetUserApplicationSupportFolder(true, true).GetPath()), data + "/Vorn/Product");
        ::setenv("XDG_DATA_DIRS", "/opt/data", 1);
        // With the same empty company name, the local folder gets no fallback: the product follows
        // the base folder directly.
        EXPECT_EQ(N(DiskFolder::GetLocalApplicationSupportFolder(true, true).GetPath()), "/opt/data/Product");
    }
    {
        GuiApplication app(Info(L"Maker", L"Product"), 0, nullptr);
        EXPECT_EQ(N(DiskFolder::GetUserApplicationSupportFolder(true, true).GetPath()), data + "/Maker/Product");
    }
    // Asking for a support folder only works out its path and creates nothing, unlike
    // GetLogsFolder below.
    EXPECT_FALSE(DiskFolder(W(data + "/Maker")).Exists());
}

TEST(DiskSpecialFolders, LogsFolderFollowsTheEnvironment)
{
    bool found = false;
    DiskFolder logs = DiskFolder::GetLogsFolder(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(N(logs.GetPath()), Env("QV_LOG_DIR") + "/Vorn");
    EXPECT_TRUE(logs.Exists());

    ::setenv("QV_LOG_DIR", (Tmp() + "/elsewhere/logs").c_str(), 1);
    GuiApplication app(Info(L"Maker", L"Product"), 0, nullptr);
    logs = DiskFolder::GetLogsFolder(found);
    EXPECT_EQ(N(logs.GetPath()), Tmp() + "/elsewhere/logs/Maker");
    // Several levels were missing here, "elsewhere" among them, and the call made them all.
    EXPECT_TRUE(logs.Exists());

    // A logs folder that cannot be made: the documents folder serves.
    TestSupport::WriteFile(Tmp() + "/blocker", "");
    ::setenv("QV_LOG_DIR", (Tmp() + "/blocker/logs").c_str(), 1);
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    logs = DiskFolder::GetLogsFolder(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(N(logs.GetPath()), Env("XDG_DOCUMENTS_DIR") + "/Maker");

    // Neither can be had: no folder at all, never a shared one such as /tmp.
    ::setenv("XDG_DOCUMENTS_DIR", (Tmp() + "/blocker/docs").c_str(), 1);
    logs = DiskFolder::GetLogsFolder(found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(logs.IsSet());
}

TEST(DiskSpecialFolders, LogsFolderWhoseCompanyFolderCannotBeMade)
{
    // A file where the company folder belongs.
    TestSupport::WriteFile(Env("QV_LOG_DIR") + "/Vorn", "");
    bool found = false;
    EXPECT_FALSE(DiskFolder::GetLogsFolder(found).IsSet());
    // The flag speaks for the base logs folder, not for the company folder inside it, so a caller
    // has to check IsSet on the result too.
    EXPECT_TRUE(found);
}

TEST(DiskSpecialFolders, OtherFoldersFromTheEnvironment)
{
    ::setenv("XDG_DESKTOP_DIR", (Tmp() + "/desk").c_str(), 1);
    EXPECT_EQ(N(DiskFolder::GetDesktopFolder().GetPath()), Tmp() + "/desk");
    EXPECT_EQ(N(DiskFolder::GetDocumentsFolder().GetPath()), Env("XDG_DOCUMENTS_DIR"));
    EXPECT_EQ(N(DiskFolder::GetUserFontsFolder().GetPath()), Env("XDG_DATA_HOME") + "/fonts");
    EXPECT_TRUE(DiskFolder::GetUserFontsFolder().Exists());
    // Starts as true so that the reset for an unknown folder code is visible.
    bool found = true;
    EXPECT_FALSE(DiskFolder::FindSystemFolder(DiskFolder::kUserDomain, 0x61626364, found).IsSet());
    EXPECT_FALSE(found);
    const DiskFolder executable = DiskFolder::GetExecutableFolder();
    ASSERT_TRUE(executable.Exists());
    EXPECT_TRUE(GuiApplication::GetApplicationParentFolder().IsSame(executable.GetParentFolder()));
}

TEST(DiskSpecialFolders, TemporaryFolderAndFiles)
{
    bool exists = false;
    const DiskFolder temporary = DiskFolder::GetTemporaryFolder(exists);
    ASSERT_TRUE(exists);
    struct stat info;
    ASSERT_EQ(::stat(N(temporary.GetPath()).c_str(), &info), 0);
    // The mask drops the file type bits. What remains must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const DiskFile file = DiskFile::NewTemporaryFile();
    ASSERT_TRUE(file.IsSet());
    // Only a name is chosen at this point; the file appears once something is written to it.
    EXPECT_FALSE(file.Exists());
    EXPECT_TRUE(file.GetParentFolder().IsSame(temporary));
    EXPECT_EQ(N(file.GetName()).substr(0, 4), "temp");

    const DiskFile atExit = DiskFile::NewTemporaryFileDeletedAtExit();
    // The file has to exist first, or its absence after the clean-up would prove nothing.
    ASSERT_TRUE(atExit.WriteBytes(AnsiString("x")));
    DiskFile::DeleteTemporaryFiles();
    EXPECT_FALSE(atExit.Exists());
    // A second clean-up with nothing left to delete must be harmless.
    DiskFile::DeleteTemporaryFiles();

    // A temporary folder that cannot be had gives files that are not set.
    TestSupport::WriteFile(Tmp() + "/notafolder", "");
    ::setenv("TMPDIR", (Tmp() + "/notafolder").c_str(), 1);
    DiskFolder::GetTemporaryFolder(exists);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(DiskFile::NewTemporaryFile().IsSet());
}

TEST(DiskSpecialFolders, TemporaryDiskObjectsDeleteWhatTheyHold)
{
    const DiskFolder folder = MakeFolder(Tmp() + "/held/inner");
    TestSupport::WriteFile(Tmp() + "/held/inner/f", "");
    TestSupport::WriteFile(Tmp() + "/held.txt", "");
    {
        TemporaryDiskObjects holder;
        holder.m_Files.push_back(DiskFile(W(Tmp() + "/held.txt")));
        // An entry that is already gone must not keep the others from being deleted.
        holder.m_Files.push_back(DiskFile(W(Tmp() + "/already-gone.txt")));
        holder.m_Folders.push_back(DiskFolder(W(Tmp() + "/held")));
    }
    EXPECT_FALSE(OnDisk(Tmp() + "/held.txt"));
    EXPECT_FALSE(OnDisk(Tmp() + "/held"));
}
