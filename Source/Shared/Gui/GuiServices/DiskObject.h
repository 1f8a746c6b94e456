// DiskObject: a value naming a location in the file system by the text of its file URL.
// It never holds the item open and the item need not exist. The empty text means "not set".
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DiskFile;
class DiskFolder;

// Stand-ins for the desktop platform's URL object and file-system reference.
struct DiskURL
{
    std::string text; // the URL text (ASCII)
};
struct DiskRef
{
    std::string path; // UTF-8 path of an item that existed when the reference was made
};

// The catalog dates of an item (seconds since 1970). The creation date is known only
// where the file system keeps a birth time.
struct DiskCatalogDates
{
    bool hasCreationTime = false;
    int64_t creationTime = 0;
    int64_t modificationTime = 0;
};

using DiskFileList = std::vector<DiskFile>;
using DiskFolderList = std::vector<DiskFolder>;
// A path split into components, root first: the root's text without its "/" (empty for "/").
using PathComponents = std::vector<Kel::String>;

class DiskObject
{
public:
    virtual ~DiskObject();

    virtual bool Exists() const = 0;
    // Seconds since 1970-01-01 00:00 UTC, modulo 2^32.
    virtual int32_t GetCreationTime() const = 0;
    virtual int32_t GetModificationTime() const = 0;

    // A new DiskFile for an existing file, a new DiskFolder for an existing folder, else null.
    static std::unique_ptr<DiskObject> CreateForPath(const Kel::String& path);

    // Location and identity.
    const Kel::String& GetURLText() const { return m_Location; }
    bool IsSet() const { return !m_Location.IsEmpty(); }
    bool operator==(const DiskObject& other) const { return m_Location == other.m_Location; }
    bool operator!=(const DiskObject& other) const { return !(*this == other); }
    Kel::String GetPath() const;
    Kel::String GetFileSystemPath() const;
    Kel::String GetPathWithSlash() const;
    AnsiString GetFileSystemPathUTF8() const;
    bool IsSame(const DiskObject& other) const;
    bool IsDifferent(const DiskObject& other) const { return !IsSame(other); }
    // A new URL object (the caller deletes it); null when the text is not a file URL.
    DiskURL* CreateURL() const;
    bool GetFSRef(DiskRef& reference) const;
    DiskFolder GetParentFolder() const;

    // Size and deletion.
    int GetSize() const;
    bool Delete() const;

    // Names and extensions.
    Kel::String GetName(bool decodeEscapes = true) const;
    Kel::String GetNormalizedName() const;
    Kel::String GetExtension() const;
    Kel::String GetNameWithoutExtension() const;
    bool HasExtension(const Kel::String& extension) const;

    // Characters of names.
    static const Kel::String& GetIllegalNameCharacters();
    static const Kel::String& GetIllegalPathCharacters();
    static bool ContainsIllegalNameCharacter(const Kel::String& text);
    static void ReplaceIllegalNameCharacters(Kel::String& text);
    static bool HasNoBackslash(const Kel::String& text);
    static Kel::String GetNameAfterBackslash(const Kel::String& text);
    static void SanitiseFileName(Kel::String& name, bool keepSpaces, bool allowDot);
    static Kel::String GetSanitisedFileName(const Kel::String& name, bool allowDot);
    static bool IsURLText(const Kel::String& text);

    // Relative and absolute paths.
    static PathComponents SplitFolderPath(const DiskFolder& folder);
    static PathComponents SplitFilePath(const DiskObject& object);
    static Kel::String RelativePathFromComponents(const PathComponents& target, const PathComponents& base);
    static bool MakeRelativePath(Kel::String& path, const DiskFolder& base);
    static Kel::String JoinPathComponents(const PathComponents& components);
    static void MakeAbsolutePath(Kel::String& path, const DiskFolder& base);

    // Copying and moving.
    bool CopyTo(const DiskFolder& target, const Kel::String& newName) const;
    bool CopyTo(const DiskFolder& target) const;
    bool CopyTo(const DiskObject& target) const;
    static bool CopyPath(const Kel::String& sourcePath, const Kel::String& targetPath);
    void SetExtension(const Kel::String& extension, bool renameOnDisk, bool keepOldExtension);

    // Attributes. Flags take 0 (clear), 1 (set) or 2 (leave unchanged).
    bool GetCatalogDates(DiskCatalogDates& dates) const;
    bool IsLocked() const;
    bool IsInvisible() const;
    bool SetFlags(int invisible, int locked);
    bool SetLocked(bool locked) { return SetFlags(2, locked ? 1 : 0); }
    bool SetInvisible(bool invisible) { return SetFlags(invisible ? 1 : 0, 2); }
    int64_t GetFreeSpaceKB() const;
    void SetDefaultPermissions() const;

    // Symbolic links (POSIX paths).
    static bool IsSymbolicLink(const Kel::String& path);
    static bool DeleteLink(const Kel::String& path);
    static bool CreateSymbolicLink(const Kel::String& targetPath, const Kel::String& linkPath);
    static Kel::String ReadSymbolicLink(const Kel::String& path);

    void OpenWithDefaultApplication() const;

protected:
    DiskObject() = default;
    explicit DiskObject(const Kel::String& location) : m_Location(location) {}
    DiskObject(const DiskObject&) = default;
    DiskObject& operator=(const DiskObject&) = default;

    // The UTF-8 path handed to the system; empty when not set or not a file URL.
    std::string GetSystemPath() const;
    // The location of a child named name in a folder (names never split into components).
    static Kel::String ChildLocation(const DiskFolder& folder, const Kel::String& name, bool asFolder);
    static Kel::String LocationOfPath(const Kel::String& path, bool asFolder);
    static Kel::String LocationOfSystemPath(const std::string& path, bool asFolder);

    Kel::String m_Location;
};
