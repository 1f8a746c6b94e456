/*
 * Turns paths, names and URL text into file URL locations and back, and answers basic questions
 * about the items they name. Constructors and factories end in a stored m_Location; every disk
 * query converts it back through GetSystemPath, which yields an empty path when nothing usable is
 * stored. Failures while building a location mostly show as an object that is not set, so callers
 * test IsSet or Exists afterwards. The virtual Exists separates files from folders, and the shared
 * operations rely on it to refuse an item of the wrong kind. Nothing is cached, so each answer
 * reflects the disk at the time of the call.
 */
#include "Gui/GuiServices/DiskObject.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/DiskText.h"
#include "Platform/PlatformFileSystem.h"
#include "Platform/PlatformFileURL.h"

namespace {

const unsigned kNewFolderMode = 0775;
const size_t kMaxCurrentFolderBytes = 1024;

// The names that would step out of the folder they are joined to.
bool IsRefusedChildName(const Kel::String& name)
{
    // Compares whole names, so ".profile" and "..." are still accepted.
    return name == Kel::String(L".") || name == Kel::String(L"..");
}

} // namespace

DiskObject::~DiskObject() = default;

// --- locations ---

Kel::String DiskObject::LocationOfSystemPath(const std::string& path, bool asFolder)
{
    return DiskText::FromUTF8(Platform::PathToFileURL(path, asFolder));
}

Kel::String DiskObject::LocationOfPath(const Kel::String& path, bool asFolder)
{
    // An empty path must stay the empty location, since that is what IsSet tests.
    if (path.IsEmpty())
        return Kel::String();
    return LocationOfSystemPath(DiskText::ToUTF8(path), asFolder);
}

Kel::String DiskObject::ChildLocation(const DiskFolder& folder, const Kel::String& name, bool asFolder)
{
    // A separator inside a name never makes a deeper item.
    std::wstring text;
    for (size_t i = 0; i < name.GetLength(); ++i)
    {
        // The separator is replaced by the three characters %20, so "a/b" becomes "a%20b" and
        // remains one component.
        if (name[i] == L'/' || name[i] == L'\\')
            text += L"%20";
        else
            text += name[i];
    }
    const Kel::String component(text);
    // Refused names give the empty location, so the new object is not set and cannot point at the
    // folder itself or its parent.
    if (IsRefusedChildName(component))
        return Kel::String();
    const std::string folderURL = DiskText::ToUTF8(folder.m_Location);
    // Without a file URL to extend, the child takes over the folder's own location; a child of a
    // folder that is not set is thus not set either.
    if (!Platform::IsFileURL(folderURL))
        return folder.m_Location;
    const std::string url = Platform::AppendURLComponent(folderURL, DiskText::ToUTF8(component), asFolder);
    if (url.empty())
        return folder.m_Location;
    return DiskText::FromUTF8(url);
}

std::string DiskObject::GetSystemPath() const
{
    // Callers use the empty path as the sign that there is nothing to ask the system about.
    if (!IsSet())
        return std::string();
    return Platform::FileURLToPath(DiskText::ToUTF8(m_Location));
}

Kel::String DiskObject::GetPath() const
{
    return DiskText::FromUTF8(GetSystemPath());
}

Kel::String DiskObject::GetFileSystemPath() const
{
    // Linux keeps names as the bytes they were given: no decomposition here.
    return GetPath();
}

Kel::String DiskObject::GetPathWithSlash() const
{
    Kel::String path = GetPath();
    // The emptiness test protects the index, as GetLength() - 1 has no valid value for an empty
    // path. An empty path comes back as "/".
    if (path.IsEmpty() || path[path.GetLength() - 1] != L'/')
        path += L'/';
    return path;
}

AnsiString DiskObject::GetFileSystemPathUTF8() const
{
    return AnsiString(GetSystemPath());
}

bool DiskObject::IsSame(const DiskObject& other) const
{
    // Comparing with a final slash makes a file object and a folder object for /a/b the same,
    // although operator== tells them apart by their URL text.
    return GetPathWithSlash() == other.GetPathWithSlash();
}

DiskURL* DiskObject::CreateURL() const
{
    const std::string text = DiskText::ToUTF8(m_Location);
    if (!IsSet() || !Platform::IsFileURL(text))
        return nullptr;
    return new DiskURL{text};
}

bool DiskObject::GetFSRef(DiskRef& reference) const
{
    const std::string path = GetSystemPath();
    // The item has to exist at this moment; otherwise reference is left untouched.
    if (path.empty() || Platform::GetItemKind(path) == Platform::ItemKind::NONE)
        return false;
    reference.path = path;
    return true;
}

DiskFolder DiskObject::GetParentFolder() const
{
    if (!IsSet())
        return DiskFolder();
    // The path is standardised first so that the text after the last slash is a real last
    // component.
    const std::string path = Platform::StandardisePath(GetSystemPath());
    if (path.empty())
        return DiskFolder::FromLocation(m_Location);
    // "/a/b" gives "/a", and "/a" has its slash at 0 and gives "/". The root also gives "/", so it
    // is its own parent; loops that climb upwards must stop on that.
    const size_t slash = path.rfind('/');
    std::string parent;
    if (slash == std::string::npos)
        parent = std::string();
    else if (slash == 0)
        parent = "/";
    else
        parent = path.substr(0, slash);
    // With no parent to be found, the result names the object's own location, which Create
    // recognises through IsSame.
    if (parent.empty())
        return DiskFolder::FromLocation(m_Location);
    return DiskFolder::FromLocation(LocationOfSystemPath(parent, true));
}

std::unique_ptr<DiskObject> DiskObject::CreateForPath(const Kel::String& path)
{
    // The order of the two checks does not affect the outcome, because an item has one kind and
    // the two Exists methods accept different ones.
    DiskFile file(path);
    if (file.Exists())
        return std::unique_ptr<DiskObject>(new DiskFile(file));
    DiskFolder folder(path);
    if (folder.Exists())
        return std::unique_ptr<DiskObject>(new DiskFolder(folder));
    return nullptr;
}

int DiskObject::GetSize() const
{
    // -1 stands for an item that is not there, and 0 also covers a size that could not be read.
    if (!IsSet() || !Exists())
        return -1;
    int64_t size = 0;
    if (!Platform::GetFileSize(GetSystemPath(), size))
        return 0;
    // Only the low 32 bits are kept: 4294967301 bytes give 5. DiskFile::GetFileSize returns the
    // full value.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(size)));
}

bool DiskObject::Delete() const
{
    // The virtual Exists makes a DiskFile refuse to delete a directory and a DiskFolder refuse to
    // delete a file.
    if (!Exists())
        return false;
    return Platform::RemoveItem(GetSystemPath());
}

// --- DiskFile ---

DiskFile::DiskFile(const Kel::String& path) : DiskObject(LocationOfPath(path, false))
{
}

DiskFile::DiskFile(const DiskFolder& folder, const Kel::String& name) : DiskObject(ChildLocation(folder, name, false))
{
}

// The extension is given without its dot: "a" and "txt" give "a.txt", while an empty extension
// adds no dot. The joined name then goes through the same checks as any child name.
DiskFile::DiskFile(const DiskFolder& folder, const Kel::String& name, const Kel::String& extension) :
    DiskObject(ChildLocation(folder, extension.IsEmpty() ? name : name + L"." + extension, false))
{
}

DiskFile::~DiskFile() = default;

DiskFile DiskFile::FromLocation(const Kel::String& location)
{
    // Sets the member directly, because the public constructor would treat the text as a path and
    // convert it.
    DiskFile file;
    file.m_Location = location;
    return file;
}

DiskFile DiskFile::FromURLText(const Kel::String& text)
{
    return FromLocation(text);
}

DiskFile DiskFile::FromURL(const DiskURL& url)
{
    return FromLocation(DiskText::FromUTF8(url.text));
}

DiskFile DiskFile::FromFSRef(const DiskRef& reference)
{
    return FromLocation(LocationOfSystemPath(reference.path, false));
}

DiskFile DiskFile::FromRelativePath(const DiskFolder& base, const Kel::String& relativePath)
{
    const std::string basePath = base.GetSystemPath();
    // Without a base the relative path has no meaning, so the result is not set rather than
    // resolved against some other folder.
    if (basePath.empty())
        return DiskFile();
    return FromLocation(LocationOfSystemPath(Platform::ResolvePath(basePath, DiskText::ToUTF8(relativePath)), false));
}

DiskFile DiskFile::ResolvePath(const Kel::String& path)
{
    // Absolute paths need no current folder and still work when it cannot be determined;
    // everything else is resolved against it.
    if (!path.IsEmpty() && path[0] == L'/')
        return DiskFile(path);
    const std::string current = Platform::GetCurrentFolder(kMaxCurrentFolderBytes);
    if (current.empty())
        return DiskFile();
    return FromLocation(LocationOfSystemPath(Platform::ResolvePath(current, DiskText::ToUTF8(path)), false));
}

void DiskFile::Clear()
{
    m_Location = Kel::String::GetEmptyString();
}

bool DiskFile::Exists() const
{
    // No directory is a package here: a file is anything that is not a directory.
    return IsSet() && Platform::GetItemKind(GetSystemPath()) == Platform::ItemKind::FILE;
}

int64_t DiskFile::GetFileSize() const
{
    int64_t size = 0;
    // Unlike GetSize, this gives 0 and not -1 for a missing file, so 0 does not prove that the
    // file is there.
    return Platform::GetFileSize(GetSystemPath(), size) ? size : 0;
}

// --- DiskFolder ---

DiskFolder::DiskFolder(const Kel::String& path) : DiskObject(LocationOfPath(path, true))
{
}

DiskFolder::DiskFolder(const DiskFolder& folder, const Kel::String& name) :
    DiskObject(ChildLocation(folder, name, true))
{
}

DiskFolder::~DiskFolder() = default;

DiskFolder DiskFolder::FromLocation(const Kel::String& location)
{
    DiskFolder folder;
    folder.m_Location = location;
    return folder;
}

DiskFolder DiskFolder::FromURLText(const Kel::String& text)
{
    return FromLocation(text);
}

DiskFolder DiskFolder::FromURL(const DiskURL& url)
{
    return FromLocation(DiskText::FromUTF8(url.text));
}

DiskFolder DiskFolder::FromFSRef(const DiskRef& reference)
{
    return FromLocation(LocationOfSystemPath(reference.path, true));
}

DiskFolder DiskFolder::FromRelativePath(const DiskFolder& base, const Kel::String& relativePath)
{
    const std::string basePath = base.GetSystemPath();
    if (basePath.empty())
        return DiskFolder();
    return FromLocation(LocationOfSystemPath(Platform::ResolvePath(basePath, DiskText::ToUTF8(relativePath)), true));
}

DiskFolder DiskFolder::GetSubFolder(const Kel::String& name) const
{
    // Handled here because ChildLocation refuses "..", which would otherwise give a folder that is
    // not set.
    if (name == Kel::String(L".."))
        return GetParentFolder();
    return DiskFolder(*this, name);
}

DiskFolder DiskFolder::GetCurrentFolder()
{
    const std::string current = Platform::GetCurrentFolder(kMaxCurrentFolderBytes);
    if (current.empty())
        return DiskFolder();
    return FromLocation(LocationOfSystemPath(current, true));
}

DiskFolder DiskFolder::LocateFolder(const Kel::String& path)
{
    DiskFolder direct(path);
    if (direct.Exists())
        return direct;
    // Second attempt, with the path taken as relative to the current folder.
    DiskFolder beside(GetCurrentFolder().GetPath() + L"/" + path);
    if (beside.Exists())
        return beside;
    return DiskFolder();
}

bool DiskFolder::Exists() const
{
    return IsSet() && Platform::GetItemKind(GetSystemPath()) == Platform::ItemKind::FOLDER;
}

bool DiskFolder::IsEmpty() const
{
    std::vector<Platform::FolderEntry> entries;
    if (!Platform::ListFolder(GetSystemPath(), entries))
        return true;
    return entries.empty();
}

bool DiskFolder::DeleteIfEmpty() const
{
    // Exists has to be asked too, since IsEmpty also answers true for a folder that cannot be
    // listed.
    if (!Exists() || !IsEmpty())
        return false;
    return Platform::RemoveEmptyFolder(GetSystemPath());
}

bool DiskFolder::Create() const
{
    if (Exists())
        return true;
    if (!IsSet())
        return false;
    const DiskFolder parent = GetParentFolder();
    // Stops where there is nothing above to create in: for the root, or a location without a
    // parent, GetParentFolder returns the same place.
    if (!parent.IsSet() || parent.IsSame(*this))
        return false;
    return Platform::CreateFolders(GetSystemPath(), kNewFolderMode);
}
