// Times, flags, free space, permissions, links and opening of disk objects.
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/DiskText.h"
#include "Platform/PlatformDesktop.h"
#include "Platform/PlatformFileSystem.h"

#include <sys/stat.h>

namespace {

const int32_t kFileTimeFailure = 0x7FFFFFFF;
// Serves GetCatalogTime's failure branch: its low 32 bits are 4294967295, less 2082844800 leaves
// 2212122495, which reads as -2082844801 in a signed 32-bit integer.
const int64_t kCatalogFailureSeconds = 0x7FFFFFFFFFFFFFFF;
const uint32_t kSeconds1904To1970 = 2082844800u;
const unsigned kDefaultPermissions = 0775;
const unsigned kOwnerWriteBit = S_IWUSR;
const size_t kMaxLinkBytes = 1023;
const int kFlagLeave = 2;
const uint64_t kBytesPerKB = 1024;

// Seconds since 1970 as the platform's catalog would give them: modulo 2^32.
int32_t Wrap32(int64_t seconds)
{
    // Casting through unsigned types makes dropping the high bits well defined before the signed
    // result is formed: 4294967297 gives 1, and -1 stays -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

} // namespace

// --- times ---

bool DiskObject::GetCatalogDates(DiskCatalogDates& dates) const
{
    // The dates are collected in a local and copied out at the end, so the caller's structure
    // keeps its old values whenever this returns false.
    if (!Exists())
        return false;
    const std::string path = GetSystemPath();
    DiskCatalogDates read;
    if (!Platform::GetModificationTime(path, read.modificationTime))
        return false;
    // A missing birth time is no failure: the flag records it, and callers must test
    // hasCreationTime before they use creationTime.
    read.hasCreationTime = Platform::GetBirthTime(path, read.creationTime);
    dates = read;
    return true;
}

// On failure text is left as it was, while seconds still receives a fixed failure value; callers
// therefore have to go by the returned bool.
bool DiskFile::GetCatalogTime(bool creation, Kel::String& text, int& seconds) const
{
    DiskCatalogDates dates;
    if (!Exists() || !GetCatalogDates(dates) || (creation && !dates.hasCreationTime))
    {
        // What the catalog's failure value gives after the shift to 1970.
        seconds = static_cast<int32_t>(static_cast<uint32_t>(kCatalogFailureSeconds) - kSeconds1904To1970);
        return false;
    }
    const int64_t time = creation ? dates.creationTime : dates.modificationTime;
    text = DiskText::FromUTF8(Platform::FormatDateTime(time));
    seconds = Wrap32(time);
    return true;
}

int32_t DiskFile::GetCreationTime() const
{
    Kel::String text;
    int seconds = 0;
    // The seconds filled in by a failed lookup are dropped here in favour of kFileTimeFailure, so
    // the two failure values differ depending on which method is called.
    return GetCatalogTime(true, text, seconds) ? seconds : kFileTimeFailure;
}

int32_t DiskFile::GetModificationTime() const
{
    Kel::String text;
    int seconds = 0;
    return GetCatalogTime(false, text, seconds) ? seconds : kFileTimeFailure;
}

Kel::String DiskFile::GetModificationDateText() const
{
    Kel::String text;
    int seconds = 0;
    return GetCatalogTime(false, text, seconds) ? text : Kel::String();
}

Kel::String DiskFile::GetCreationDateText() const
{
    Kel::String text;
    int seconds = 0;
    return GetCatalogTime(true, text, seconds) ? text : Kel::String();
}

int32_t DiskFolder::GetCreationTime() const
{
    int64_t seconds = 0;
    // Folders report the status change time here, not the birth time that DiskFile uses, and a
    // failed lookup gives 0 instead of kFileTimeFailure.
    return Platform::GetStatusChangeTime(GetSystemPath(), seconds) ? Wrap32(seconds) : 0;
}

int32_t DiskFolder::GetModificationTime() const
{
    int64_t seconds = 0;
    return Platform::GetModificationTime(GetSystemPath(), seconds) ? Wrap32(seconds) : 0;
}

// --- flags: locked is the owner's write bit cleared, invisible a leading dot ---

bool DiskObject::IsLocked() const
{
    unsigned mode = 0;
    // The order of the tests matters: mode means something only once GetPermissions has succeeded.
    // A missing item or unreadable permissions count as not locked.
    return Exists() && Platform::GetPermissions(GetSystemPath(), mode) && !(mode & kOwnerWriteBit);
}

bool DiskObject::IsInvisible() const
{
    const Kel::String name = GetName(false);
    // The emptiness test has to come before name[0] is read.
    return Exists() && !name.IsEmpty() && name[0] == L'.';
}

bool DiskObject::SetFlags(int invisible, int locked)
{
    // A call that asks for no change at all returns false, just like one on a missing item.
    if ((invisible == kFlagLeave && locked == kFlagLeave) || !Exists())
        return false;
    const std::string path = GetSystemPath();
    unsigned mode = 0;
    // The invisible request is checked before any permission is written, so a call refused for it
    // leaves the lock state alone as well.
    if (!Platform::GetPermissions(path, mode))
        return false;
    // Invisibility is part of the name here: changing it would move the item.
    if (invisible != kFlagLeave && (invisible != 0) != IsInvisible())
        return false;
    // An item already in the wanted lock state succeeds without a write. This test is also what
    // lets the next step flip the bit blindly: with mode 0644 and locked 1 the states differ, and
    // 0644 ^ 0200 gives 0444.
    if (locked == kFlagLeave || (locked != 0) == !(mode & kOwnerWriteBit))
        return true;
    return Platform::SetPermissions(path, mode ^ kOwnerWriteBit);
}

int64_t DiskObject::GetFreeSpaceKB() const
{
    uint64_t bytes = 0;
    if (!Exists() || !Platform::GetFreeBytes(GetSystemPath(), bytes))
        return 0;
    // The division rounds down, so 2047 bytes give 1. A result of 0 means either less than 1 KB
    // free or a failed query.
    return static_cast<int64_t>(bytes / kBytesPerKB);
}

void DiskObject::SetDefaultPermissions() const
{
    if (Exists())
        Platform::SetPermissions(GetSystemPath(), kDefaultPermissions);
}

// --- links ---

bool DiskObject::IsSymbolicLink(const Kel::String& path)
{
    // The link functions take plain paths and not locations, so they bypass m_Location and
    // GetSystemPath.
    return Platform::IsSymbolicLink(DiskText::ToUTF8(path));
}

bool DiskObject::DeleteLink(const Kel::String& path)
{
    return Platform::Unlink(DiskText::ToUTF8(path));
}

bool DiskObject::CreateSymbolicLink(const Kel::String& targetPath, const Kel::String& linkPath)
{
    const std::string link = DiskText::ToUTF8(linkPath);
    // Only an existing link is removed to make room; a regular file or folder at that path is not
    // unlinked here. The result is that of the creation alone.
    if (Platform::IsSymbolicLink(link))
        Platform::Unlink(link);
    return Platform::CreateSymbolicLink(DiskText::ToUTF8(targetPath), link);
}

Kel::String DiskObject::ReadSymbolicLink(const Kel::String& path)
{
    std::string target;
    // A path that cannot be read as a link gives the empty string, so callers need no separate
    // error value.
    if (!Platform::ReadSymbolicLink(DiskText::ToUTF8(path), kMaxLinkBytes, target))
        return Kel::String();
    return DiskText::FromUTF8(target);
}

// --- desktop ---

void DiskObject::OpenWithDefaultApplication() const
{
    // Exists is virtual, and a DiskFile that names a directory answers false. The second test
    // looks at the same path as a folder, so such an object can still be opened.
    if (Exists() || DiskFolder(GetPath()).Exists())
        Platform::OpenWithDefaultApplication(GetSystemPath());
}

DiskBundle* DiskFolder::CreateBundle() const
{
    return nullptr;
}

void DiskFolder::SetAsCurrentDirectory() const
{
    // This changes state shared by the whole process: relative paths given to
    // DiskFile::ResolvePath and DiskFolder::LocateFolder are resolved against the current folder.
    Platform::SetCurrentFolder(GetSystemPath());
}
