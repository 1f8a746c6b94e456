// The recent-documents list kept in "RecentDocuments.tsv" and "RecentFolders.tsv" in the
// user's application-support folder. The documents file doubles as a journal: each
// change to one document is appended at once; a full save rewrites (compacts) it.
#pragma once

#include "Gui/GuiServices/IRecentDocumentsManager.h"

// Keeps two lists in memory, documents and folders, that the constructor loads and the destructor
// saves if changes are pending. Entries can be reached by position, by number or, for documents,
// by disk object, and pinning and removal go by number.
class RecentDocumentsManager : public IRecentDocumentsManager
{
public:
    static const wchar_t kDocumentsFileName[];
    static const wchar_t kFoldersFileName[];

    // Loads the lists at once.
    explicit RecentDocumentsManager(RecentDocumentsFilter* filter);
    // Saves fully (keeping the save order) when there are unsaved changes.
    ~RecentDocumentsManager() override;
    // The destructor may write the files, so a copy carrying the same m_Modified would save the
    // same two files a second time.
    RecentDocumentsManager(const RecentDocumentsManager&) = delete;
    RecentDocumentsManager& operator=(const RecentDocumentsManager&) = delete;

    void AddDocument(const DiskFile& file, const Kel::String& text, bool pinned, uint32_t number) override;
    bool HasDocumentsFile() override;
    bool Save() override;
    // Only the pointer is replaced; entries already in the lists are not examined again by this
    // call.
    void SetFilter(RecentDocumentsFilter* filter) override { m_Filter = filter; }
    int GetDocumentCount() override;
    int GetFolderCount() override;
    RecentDocument* GetDocument(int index) override;
    RecentFolder* GetFolder(int index) override;
    RecentDocument* FindDocument(const DiskObject& object) override;
    // These four iterators run over the manager's own lists, not copies, and a change made through
    // them does not set m_Modified.
    RecentDocumentList::iterator DocumentsBegin() override { return m_Documents.begin(); }
    RecentDocumentList::iterator DocumentsEnd() override { return m_Documents.end(); }
    RecentFolderList::iterator FoldersBegin() override { return m_Folders.begin(); }
    RecentFolderList::iterator FoldersEnd() override { return m_Folders.end(); }
    RecentDocument* FindDocumentByNumber(int32_t number) override;
    RecentFolder* FindFolderByNumber(int32_t number) override;
    bool SetDocumentPinned(int32_t number, bool pinned) override;
    bool SetFolderPinned(int32_t number, bool pinned) override;
    bool RemoveDocument(int32_t number) override;
    bool ClearUnpinned() override;

    bool IsModified() const { return m_Modified; }
    const DiskFile& GetDocumentsFile();
    const DiskFile& GetFoldersFile();

private:
    enum LoadMode
    {
        // The values are separate bits, so folders and documents together make 1 | 2 = 3. That is
        // no enumerator, but the int32_t m_LoadMode can hold it.
        LOAD_NONE = 0,
        LOAD_FOLDERS = 1,
        LOAD_DOCUMENTS = 2
    };

    bool Load();
    // Takes the time from the caller, where AddDocument has no such parameter.
    void AddDocumentAt(const DiskFile& file, const Kel::String& text, bool pinned, int32_t number, uint64_t time);
    void MergeFolder(const DiskFolder& folder, bool pinned, uint64_t time);
    void PruneFolders();
    bool FullSave(bool keepSaveOrder);
    void SortNewestFirst();
    void AppendLine(const DiskFile& file, const Kel::String& line);
    // The removed flag lets a line appended to the journal record a removal; FolderLine has no
    // counterpart.
    Kel::String DocumentLine(const RecentDocument& document, bool removed) const;
    Kel::String FolderLine(const RecentFolder& folder) const;
    DiskFolder GetListsFolder();

    RecentDocumentList m_Documents;
    RecentFolderList m_Folders;
    DiskFile m_DocumentsFile;
    DiskFile m_FoldersFile;
    bool m_Modified;
    int32_t m_LoadMode;
    int32_t m_NextDocumentNumber;
    int32_t m_NextFolderNumber;
    // A raw pointer, so whoever supplies the filter must keep it alive for as long as the manager
    // may use it.
    RecentDocumentsFilter* m_Filter;
};
