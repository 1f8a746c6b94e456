// The application's recently used documents and the folders they live in.
#pragma once

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <list>

class RecentDocument
{
public:
    DiskFile m_File;
    uint64_t m_Time = 0;    // seconds since 1970 of the last use
    Kel::String m_Text;     // the caller's own text, stored with the entry
    bool m_Pinned = false;  // survives ClearUnpinned
    int32_t m_Number = 0;   // unique in the list, kept across saves
    bool m_Existed = false; // the file existed when the entry was made; not stored
    Kel::String m_Reserved1;
    Kel::String m_Reserved2;
    Kel::String m_Reserved3;
};

class RecentFolder
{
public:
    DiskFolder m_Folder;
    uint64_t m_Time = 0;
    bool m_Pinned = false; // kept without documents, and the only kind written out
    int32_t m_Number = 0;  // assigned afresh at every load
};

// Asked before any document is added (also while loading); false drops it.
class RecentDocumentsFilter
{
public:
    virtual ~RecentDocumentsFilter() {}
    virtual bool AcceptDocument(const DiskFile& file, const Kel::String& text, bool pinned, int32_t number,
                                uint64_t time) = 0;
};

typedef std::list<RecentDocument> RecentDocumentList;
typedef std::list<RecentFolder> RecentFolderList;

class IRecentDocumentsManager
{
public:
    virtual ~IRecentDocumentsManager() {}

    virtual void AddDocument(const DiskFile& file, const Kel::String& text, bool pinned, uint32_t number) = 0;
    virtual bool HasDocumentsFile() = 0;
    virtual bool Save() = 0;
    virtual void SetFilter(RecentDocumentsFilter* filter) = 0;
    virtual int GetDocumentCount() = 0;
    virtual int GetFolderCount() = 0;
    virtual RecentDocument* GetDocument(int index) = 0;
    virtual RecentFolder* GetFolder(int index) = 0;
    virtual RecentDocument* FindDocument(const DiskObject& object) = 0;
    virtual RecentDocumentList::iterator DocumentsBegin() = 0;
    virtual RecentDocumentList::iterator DocumentsEnd() = 0;
    virtual RecentFolderList::iterator FoldersBegin() = 0;
    virtual RecentFolderList::iterator FoldersEnd() = 0;
    // Number 0 finds only an entry whose object is not set.
    virtual RecentDocument* FindDocumentByNumber(int32_t number) = 0;
    virtual RecentFolder* FindFolderByNumber(int32_t number) = 0;
    virtual bool SetDocumentPinned(int32_t number, bool pinned) = 0;
    virtual bool SetFolderPinned(int32_t number, bool pinned) = 0;
    virtual bool RemoveDocument(int32_t number) = 0;
    virtual bool ClearUnpinned() = 0;
};
