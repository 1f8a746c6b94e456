// Listing, copying, deleting and moving disk objects.
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/DiskText.h"
#include "Platform/PlatformFileSystem.h"

namespace {

// Entries may be written "txt" or ".txt". An empty entry, or a lone dot, matches each file.
bool MatchesOneExtension(const DiskFile& file, const std::vector<Kel::String>& extensions)
{
    for (const Kel::String& entry : extensions)
    {
        const Kel::String extension = (!entry.IsEmpty() && entry[0] == L'.') ? entry.SubString(1) : entry;
        if (extension.IsEmpty() || file.HasExtension(extension))
            return true;
    }
    return false;
}

} // namespace

// --- listing ---

void DiskFolder::ListContents(DiskFolderList& folders, DiskFileList& files) const
{
    // Appends to both lists without clearing them. An empty path or a failed listing adds nothing,
    // which callers cannot tell from an empty folder.
    const std::string path = GetSystemPath();
    std::vector<Platform::FolderEntry> entries;
    if (path.empty() || !Platform::ListFolder(path, entries))
        return;
    // The root already ends in a slash; a second one would give "//name".
    const std::string prefix = path == "/" ? path : path + "/";
    for (const Platform::FolderEntry& entry : entries)
    {
        if (entry.isFolder)
            folders.push_back(FromLocation(LocationOfSystemPath(prefix + entry.name, true)));
        else
            files.push_back(DiskFile::FromLocation(LocationOfSystemPath(prefix + entry.name, false)));
    }
}

DiskFolderList DiskFolder::GetFolders() const
{
    DiskFolderList folders;
    DiskFileList files;
    ListContents(folders, files);
    return folders;
}

DiskFileList DiskFolder::GetFiles(const std::vector<Kel::String>& extensions) const
{
    DiskFolderList folders;
    DiskFileList files;
    ListContents(folders, files);
    if (extensions.empty())
        return files;
    DiskFileList kept;
    for (const DiskFile& file : files)
        if (MatchesOneExtension(file, extensions))
            kept.push_back(file);
    return kept;
}

// Depth-first: a folder's own files come before those of its subfolders. The extensions filter
// files only, so each subfolder is entered whatever its name.
DiskFileList DiskFolder::GetFilesRecursive(const std::vector<Kel::String>& extensions) const
{
    DiskFileList files = GetFiles(extensions);
    for (const DiskFolder& folder : GetFolders())
    {
        const DiskFileList inner = folder.GetFilesRecursive(extensions);
        files.insert(files.end(), inner.begin(), inner.end());
    }
    return files;
}

namespace {
std::vector<Kel::String> ToVector(const Kel::StringList& list)
{
    std::vector<Kel::String> items;
    for (size_t i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetAt(i));
    return items;
}
} // namespace

DiskFileList DiskFolder::GetFiles(const Kel::StringList& extensions) const
{
    return GetFiles(ToVector(extensions));
}

DiskFileList DiskFolder::GetFilesRecursive(const Kel::StringList& extensions) const
{
    return GetFilesRecursive(ToVector(extensions));
}

// --- copying ---

bool DiskObject::CopyTo(const DiskFolder& target, const Kel::String& newName) const
{
    if (!Exists() || !target.IsSet() || !target.Exists())
        return false;
    const Kel::String name = newName.IsEmpty() ? GetName(true) : newName;
    const DiskFile destination(target, name);
    const std::string destinationPath = destination.GetSystemPath();
    if (destinationPath.empty() || !destination.GetParentFolder().IsSame(target))
        return false;
    if (!Platform::CopyItem(GetSystemPath(), destinationPath))
        return false;
    return name.IsEmpty() ? true : destination.Exists();
}

bool DiskObject::CopyTo(const DiskFolder& target) const
{
    return CopyTo(target, Kel::String());
}

bool DiskObject::CopyTo(const DiskObject& target) const
{
    return CopyTo(target.GetParentFolder(), target.GetName(true));
}

bool DiskFolder::CopyContentsTo(const DiskFolder& target) const
{
    // The flag is dropped here, so the result tells only whether the item counts at the top level
    // agree; Rename calls CopyContents itself to see failures deeper down.
    bool complete = true;
    return CopyContents(target, complete);
}

// complete turns false when any single copy failed, at any depth.
bool DiskFolder::CopyContents(const DiskFolder& target, bool& complete) const
{
    if (!target.Exists())
        target.Create();
    // Listed after the target was created, so a target directly inside this folder is among the
    // subfolders and has to be skipped in the loop.
    DiskFolderList folders;
    DiskFileList files;
    ListContents(folders, files);
    for (const DiskFile& file : files)
        if (!file.CopyTo(target))
            complete = false;
    for (const DiskFolder& folder : folders)
    {
        // A target inside the source is not copied into itself again.
        if (folder.IsSame(target))
            continue;
        if (!folder.CopyContents(DiskFolder(target, folder.GetNormalizedName()), complete))
            complete = false;
    }
    if (!target.Exists())
    {
        complete = false;
        return false;
    }
    DiskFolderList targetFolders;
    DiskFileList targetFiles;
    target.ListContents(targetFolders, targetFiles);
    // Compares counts, not names. A target that held one other file beforehand ends up with four
    // against three copied, and the result is false although each copy worked.
    return targetFolders.size() == folders.size() && targetFiles.size() == files.size();
}

bool DiskObject::CopyPath(const Kel::String& sourcePath, const Kel::String& targetPath)
{
    // A source that is a folder has its contents merged into the target. A file goes into the
    // target if that is an existing folder; otherwise the target path names the new file, which
    // replaces an old one.
    const DiskFolder sourceFolder(sourcePath);
    if (sourceFolder.Exists())
    {
        const DiskFolder targetFolder(targetPath);
        if (!targetFolder.Exists())
            targetFolder.Create();
        return sourceFolder.CopyContentsTo(targetFolder);
    }
    const DiskFile source(sourcePath);
    if (!source.Exists())
        return false;
    const DiskFolder targetAsFolder(targetPath);
    if (targetAsFolder.Exists())
        return source.CopyTo(targetAsFolder);
    const DiskFile target(targetPath);
    if (target.Exists())
        target.Delete();
    const DiskFolder parent = target.GetParentFolder();
    if (!parent.Exists())
        parent.Create();
    return source.CopyTo(target);
}

// --- deleting ---

void DiskFolder::DeleteContents(bool deleteSelf) const
{
    DiskFolderList folders;
    DiskFileList files;
    ListContents(folders, files);
    // Subfolders go first and files second, so the folder is empty by the time DeleteIfEmpty runs.
    // An item that stays keeps its folder in place, and so the folders above it.
    for (const DiskFolder& folder : folders)
        folder.DeleteContents(true);
    // A link to a folder is listed as a file that does not exist as one: it stays,
    // and what it points to is never touched.
    for (const DiskFile& file : files)
        file.Delete();
    if (deleteSelf)
        DeleteIfEmpty();
}

// --- moving ---

bool DiskFile::Rename(const Kel::String& newName)
{
    const DiskFolder parent = GetParentFolder();
    const DiskFile target(parent, newName);
    if (!Exists() || !target.IsSet() || target.Exists())
        return false;
    if (!CopyTo(parent, newName))
        return false;
    // The source is deleted only after the copy succeeded. If that fails the copy is removed
    // again, so the file does not remain under both names.
    if (!Delete())
    {
        target.Delete();
        return false;
    }
    m_Location = target.m_Location;
    return true;
}

// The object is const and keeps the old location, unlike DiskFile::Rename, so the caller must
// build a new object for the renamed folder.
bool DiskFolder::Rename(const Kel::String& newName) const
{
    if (!Exists())
        return false;
    const DiskFolder target(GetParentFolder(), newName);
    // Renaming onto itself would copy nothing and then delete the folder.
    if (!target.IsSet() || target.IsSame(*this))
        return false;
    // The source goes only when every item reached the new place, not just the top level.
    bool complete = true;
    // The result covers the top-level counts and the flag covers single copies at any depth. On
    // failure the source is untouched and what was copied stays in the target.
    if (!CopyContents(target, complete) || !complete)
        return false;
    DeleteContents(true);
    return true;
}

void DiskObject::SetExtension(const Kel::String& extension, bool renameOnDisk, bool keepOldExtension)
{
    // With "bak", "a.txt" becomes "a.txt.bak" when the old extension is kept and "a.bak"
    // otherwise; an empty extension leaves just the stem.
    const Kel::String stem = keepOldExtension ? GetName(true) : GetNameWithoutExtension();
    const Kel::String name = extension.IsEmpty() ? stem : stem + L"." + extension;
    const DiskFolder parent = GetParentFolder();
    const DiskFile target(parent, name);
    if (renameOnDisk && Exists() && CopyTo(parent, name))
        Delete();
    // The object takes the new name whether or not anything was renamed on disk.
    m_Location = target.GetURLText();
}
