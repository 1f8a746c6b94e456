// DiskFolder: a DiskObject naming a folder (its location text ends with "/").
#pragma once

#include "Gui/GuiServices/DiskObject.h"
#include "Utils/KelStringList.h"

// The desktop platform's bundle object; no folder is one on Linux.
struct DiskBundle;

// Shares its representation with DiskFile and differs in how the location is built and in what
// Exists accepts: a directory here, anything else that exists there. Objects are plain values, so
// copying one touches nothing on disk.
class DiskFolder : public DiskObject
{
public:
    // Domains and four-character folder types of FindSystemFolder.
    static const int16_t kLocalDomain = -32765;
    static const int16_t kUserDomain = -32763;
    static const uint32_t kSharedUserDataFolderType = 0x73646174; // "sdat"
    static const uint32_t kFontsFolderType = 0x666F6E74;          // "font"
    static const uint32_t kLogsFolderType = 0x6C6F6773;           // "logs"
    static const uint32_t kDocumentsFolderType = 0x646F6373;      // "docs"

    DiskFolder() = default;
    // Takes a file-system path, not URL text; an empty path gives an object that is not set.
    explicit DiskFolder(const Kel::String& path);
    // Names a direct child. The names "." and ".." give an object that is not set; use
    // GetSubFolder to go up.
    DiskFolder(const DiskFolder& folder, const Kel::String& name);
    DiskFolder(const DiskFolder&) = default;
    DiskFolder& operator=(const DiskFolder&) = default;
    ~DiskFolder() override;

    // Stores the text unchecked, so the caller must supply a folder's file URL.
    static DiskFolder FromURLText(const Kel::String& text);
    static DiskFolder FromURL(const DiskURL& url);
    static DiskFolder FromFSRef(const DiskRef& reference);
    // Not set when the base has no usable path, so check IsSet or Exists on the result.
    static DiskFolder FromRelativePath(const DiskFolder& base, const Kel::String& relativePath);
    DiskFolder GetSubFolder(const Kel::String& name) const;
    static DiskFolder GetCurrentFolder();
    // Tries the path as given, then below the current folder, and returns an object that is not
    // set when neither is an existing folder.
    static DiskFolder LocateFolder(const Kel::String& path);

    bool Exists() const override;
    int32_t GetCreationTime() const override;
    int32_t GetModificationTime() const override;
    // Also true when the folder cannot be listed, so it does not prove that the folder exists.
    bool IsEmpty() const;
    bool DeleteIfEmpty() const;
    // Succeeds without doing anything when the folder is already there.
    bool Create() const;

    static DiskFolder GetExistingAncestor(const DiskObject& object, bool& reachedTop);
    static DiskFolder GetSourceRootFolder();

    // Listing, in the system's order.
    void ListContents(DiskFolderList& folders, DiskFileList& files) const;
    DiskFolderList GetFolders() const;
    DiskFileList GetFiles(const std::vector<Kel::String>& extensions = {}) const;
    DiskFileList GetFilesRecursive(const std::vector<Kel::String>& extensions = {}) const;
    DiskFileList GetFiles(const Kel::StringList& extensions) const;
    DiskFileList GetFilesRecursive(const Kel::StringList& extensions) const;
    DiskFileList FindFiles(const Kel::String& pattern) const;

    // Copying, deleting, moving (the object keeps naming the old location).
    bool CopyContentsTo(const DiskFolder& target) const;
    void DeleteContents(bool deleteSelf) const;
    void DeleteTree() const { DeleteContents(true); }
    // Being const, it cannot update m_Location; DiskFile's Rename is not const and does follow the
    // move.
    bool Rename(const Kel::String& newName) const;

    // Special folders.
    static DiskFolder FindSystemFolder(int16_t domain, uint32_t folderType, bool& found);
    static DiskFolder GetSharedUserDataFolder();
    static DiskFolder GetUserFontsFolder();
    static DiskFolder GetLocalFontsFolder();
    static DiskFolder GetLogsFolder(bool& found);
    static DiskFolder GetApplicationsFolder();
    static DiskFolder GetDesktopFolder();
    static DiskFolder GetDocumentsFolder();
    static DiskFolder GetUserApplicationSupportFolder(bool withCompany, bool withProduct);
    static DiskFolder GetLocalApplicationSupportFolder(bool withCompany, bool withProduct);
    static DiskFolder GetTemporaryFolder(bool& exists);
    static DiskFolder GetExecutableFolder();

    // A new bundle object (the caller deletes it); always null here.
    DiskBundle* CreateBundle() const;
    void SetAsCurrentDirectory() const;

private:
    // The base class and DiskFile need the private members: GetParentFolder in DiskObject, for
    // instance, builds its result with FromLocation.
    friend class DiskObject;
    friend class DiskFile;
    // Stores a ready location without conversion; the caller is responsible for the folder form
    // with its final "/".
    static DiskFolder FromLocation(const Kel::String& location);
    bool CopyContents(const DiskFolder& target, bool& complete) const;
};
