// Special folders, temporary files and the folder of the running program.
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/DiskText.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Platform/PlatformLogsFolder.h"
#include "Platform/PlatformSpecialFolders.h"

#include <mutex>

namespace {

const wchar_t kDefaultCompanyName[] = L"Vorn";

// An empty path means the platform gave no such folder and becomes an unset DiskFolder, which
// callers detect with IsSet.
DiskFolder FolderOfPath(const std::string& path)
{
    return path.empty() ? DiskFolder() : DiskFolder(DiskText::FromUTF8(path));
}

// The company name, or the fallback when there is no application object (or, with
// emptyFallsBack, when its company name is empty).
Kel::String CompanyName(bool emptyFallsBack)
{
    if (!GuiApplication::GetInstance())
        return Kel::String(kDefaultCompanyName);
    const Kel::String name = GuiApplication::GetCompanyName();
    return (name.IsEmpty() && emptyFallsBack) ? Kel::String(kDefaultCompanyName) : name;
}

// An empty name adds no component.
DiskFolder ChildOrSelf(const DiskFolder& folder, const Kel::String& name)
{
    return name.IsEmpty() ? folder : DiskFolder(folder, name);
}

// The mutex guards files: NewTemporaryFileDeletedAtExit appends and DeleteTemporaryFiles walks the
// list, possibly on different threads.
struct TemporaryFileList
{
    std::mutex mutex;
    DiskFileList files;
};

TemporaryFileList& TemporaryFiles()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static TemporaryFileList list;
    return list;
}

} // namespace

// Maps a domain and folder type to a platform path. A pair not handled below leaves the path
// empty, and the result is then an unset folder with found false.
DiskFolder DiskFolder::FindSystemFolder(int16_t domain, uint32_t folderType, bool& found)
{
    found = false;
    std::string path;
    if (domain == kUserDomain)
    {
        if (folderType == kLogsFolderType)
            path = Platform::GetUserLogsFolder();
        else if (folderType == kDocumentsFolderType)
            path = Platform::GetDocumentsFolder();
        else if (folderType == kFontsFolderType)
            path = Platform::GetUserFontsFolder();
    }
    else if (domain == kLocalDomain)
    {
        if (folderType == kSharedUserDataFolderType)
            path = Platform::GetLocalDataFolder();
        else if (folderType == kFontsFolderType)
            path = Platform::GetLocalFontsFolder();
    }
    const DiskFolder folder = FolderOfPath(path);
    // Create runs on each lookup that yields a path, so even a plain query may make the folder; if
    // that fails it counts as not found.
    if (!folder.IsSet() || !folder.Create())
        return DiskFolder();
    found = true;
    return folder;
}

DiskFolder DiskFolder::GetSharedUserDataFolder()
{
    bool found = false;
    return FindSystemFolder(kLocalDomain, kSharedUserDataFolderType, found);
}

DiskFolder DiskFolder::GetUserFontsFolder()
{
    bool found = false;
    return FindSystemFolder(kUserDomain, kFontsFolderType, found);
}

DiskFolder DiskFolder::GetLocalFontsFolder()
{
    bool found = false;
    return FindSystemFolder(kLocalDomain, kFontsFolderType, found);
}

DiskFolder DiskFolder::GetLogsFolder(bool& found)
{
    // Tries the logs folder, then the documents folder. found speaks for this system folder only:
    // it can be true while the result is unset, when the company subfolder could not be made.
    DiskFolder system = FindSystemFolder(kUserDomain, kLogsFolderType, found);
    if (!found)
        system = FindSystemFolder(kUserDomain, kDocumentsFolderType, found);
    // Never a shared folder such as /tmp in its place: there anyone could plant
    // the file the server writes.
    if (!found)
        return DiskFolder();
    // An application with an empty company name gets no subfolder here, since the fallback name is
    // used only without an application object.
    const DiskFolder folder = ChildOrSelf(system, CompanyName(false));
    if (!folder.Exists())
        folder.Create();
    if (!folder.Exists())
        return DiskFolder();
    return folder;
}

// Names the folder without creating it or testing that it exists, unlike FindSystemFolder; the
// same holds for the desktop and documents folders below.
DiskFolder DiskFolder::GetApplicationsFolder()
{
    return FolderOfPath(Platform::GetApplicationsFolder());
}

DiskFolder DiskFolder::GetDesktopFolder()
{
    return FolderOfPath(Platform::GetDesktopFolder());
}

DiskFolder DiskFolder::GetDocumentsFolder()
{
    return FolderOfPath(Platform::GetDocumentsFolder());
}

DiskFolder DiskFolder::GetUserApplicationSupportFolder(bool withCompany, bool withProduct)
{
    DiskFolder folder = FolderOfPath(Platform::GetUserDataFolder());
    // The product level sits below the company level, so withProduct alone has no effect.
    if (withCompany)
    {
        folder = ChildOrSelf(folder, CompanyName(true));
        if (withProduct)
            folder = ChildOrSelf(folder, GuiApplication::GetProductName());
    }
    return folder;
}

DiskFolder DiskFolder::GetLocalApplicationSupportFolder(bool withCompany, bool withProduct)
{
    DiskFolder folder = FolderOfPath(Platform::GetLocalDataFolder());
    if (withCompany)
    {
        // No fallback name here, unlike the user folder: an empty company name adds no level.
        folder = ChildOrSelf(folder, GuiApplication::GetCompanyName());
        if (withProduct)
            folder = ChildOrSelf(folder, GuiApplication::GetProductName());
    }
    return folder;
}

DiskFolder DiskFolder::GetTemporaryFolder(bool& exists)
{
    const DiskFolder folder = FolderOfPath(Platform::GetPrivateTemporaryFolder());
    exists = folder.Exists();
    return folder;
}

DiskFolder DiskFolder::GetExecutableFolder()
{
    const std::string executable = Platform::GetExecutablePath();
    if (executable.empty())
        return DiskFolder();
    return DiskFile(DiskText::FromUTF8(executable)).GetParentFolder();
}

DiskFile DiskFile::NewTemporaryFile()
{
    bool exists = false;
    const DiskFolder folder = DiskFolder::GetTemporaryFolder(exists);
    if (!exists)
    {
        DiskFile none;
        none.Clear();
        return none;
    }
    return MakeUnique(folder, Kel::String(), Kel::String(), true);
}

DiskFile DiskFile::NewTemporaryFileDeletedAtExit()
{
    DiskFile file = NewTemporaryFile();
    if (file.IsSet())
    {
        // Only the name is recorded; the file itself may be created later or not at all, which is
        // why deletion tests Exists.
        TemporaryFileList& list = TemporaryFiles();
        std::lock_guard<std::mutex> lock(list.mutex);
        list.files.push_back(file);
    }
    return file;
}

void DiskFile::DeleteTemporaryFiles()
{
    // The list is not emptied, so a second call goes through the same files and skips those
    // already gone.
    TemporaryFileList& list = TemporaryFiles();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (const DiskFile& file : list.files)
        if (file.Exists())
            file.Delete();
}
