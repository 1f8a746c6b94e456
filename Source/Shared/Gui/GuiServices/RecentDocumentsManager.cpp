/*
 * Keeps the recent documents and their folders in two lists and mirrors them in two tab-separated
 * files. A change is usually appended as one line; Load replays the lines in file order, so a
 * later line can override an earlier one for the same location. m_LoadMode tells the merge methods
 * whether they replay stored lines or serve a live call. m_Modified marks files that hold
 * superseded lines or lag behind the lists, and FullSave rewrites them, from Save or the
 * destructor. Load and Save leave both lists sorted newest first.
 */
#include "Gui/GuiServices/RecentDocumentsManager.h"

#include "Utils/Base64.h"
#include "Utils/StringConversions.h"
#include "Utils/StringSplit.h"
#include "Utils/TextEncodings.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

const wchar_t RecentDocumentsManager::kDocumentsFileName[] = L"RecentDocuments.tsv";
const wchar_t RecentDocumentsManager::kFoldersFileName[] = L"RecentFolders.tsv";

namespace {

const wchar_t kFieldSeparator[] = L"\t";
const char kLineEnd = '\n';
// Longer lines are skipped when a list file is read: no stored entry comes near it.
const size_t kMaxLineBytes = 64 * 1024;
const size_t kReadChunkBytes = 4096;

// Column order of a document line. DocumentLine must write the columns in this order; DOC_NAME is
// written but not read back by Load.
enum DocumentField
{
    DOC_LOCATION,
    DOC_TIME,
    DOC_TEXT,
    DOC_PINNED,
    DOC_REMOVED,
    DOC_NUMBER,
    DOC_NAME
};
// Column order of a folder line, as FolderLine writes it. There is no number column, because
// folder numbers are given out anew at load.
enum FolderField
{
    FOLDER_LOCATION,
    FOLDER_TIME,
    FOLDER_PINNED
};

uint64_t Now()
{
    return static_cast<uint64_t>(std::time(nullptr));
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<std::FILE, FileCloser> FilePtr;

// The result is null when the file has no path or cannot be opened, so callers must test it. The
// file closes when the pointer goes out of scope.
FilePtr OpenFile(const DiskFile& file, const char* mode)
{
    AnsiString path = file.GetFileSystemPathUTF8();
    if (path.IsEmpty())
        return FilePtr();
    return FilePtr(std::fopen(path.c_str(), mode));
}

// False on a short write, which makes the loops in FullSave stop.
bool WriteText(std::FILE* file, const Kel::String& line)
{
    AnsiString bytes = StringToUTF8(line);
    if (std::fwrite(bytes.c_str(), 1, bytes.GetLength(), file) != bytes.GetLength())
        return false;
    return std::fputc(kLineEnd, file) != EOF;
}

// The lines of a list file, decoded and trimmed, the empty ones left out.
std::vector<std::vector<Kel::String>> ReadLines(const DiskFile& file)
{
    std::vector<std::vector<Kel::String>> lines;
    FilePtr in = OpenFile(file, "rb");
    if (!in)
        return lines;
    std::string line;
    bool overlong = false;
    char chunk[kReadChunkBytes];
    // Ends the line collected so far and resets the state for the next one. It runs at each line
    // end and once more after the last chunk, so a last line without a line end still counts.
    auto finishLine = [&]() {
        if (!overlong)
        {
            Kel::String text;
            DecodeUTF8ToString(line.data(), static_cast<int>(line.size()), text);
            text = text.Trim();
            if (!text.IsEmpty())
            {
                std::vector<Kel::String> fields;
                StringUtils::Split(text, Kel::String(kFieldSeparator), fields, false);
                lines.push_back(fields);
            }
        }
        line.clear();
        overlong = false;
    };
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
    {
        for (size_t i = 0; i < got; ++i)
        {
            if (chunk[i] == kLineEnd)
            {
                finishLine();
            }
            else if (!overlong)
            {
                // A line may hold 65536 bytes. One byte more discards the whole line, not just its
                // tail, and the rest is skipped up to the next line end.
                if (line.size() >= kMaxLineBytes)
                {
                    overlong = true;
                    line.clear();
                }
                else
                {
                    line += chunk[i];
                }
            }
        }
    }
    finishLine();
    return lines;
}

// A missing column reads as empty text, so short lines are accepted. The reference may point into
// fields and must not outlive it.
const Kel::String& Field(const std::vector<Kel::String>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : Kel::String::GetEmptyString();
}

// A missing time counts as now; text that does not start with a number gives 0, the oldest time
// possible.
uint64_t TimeField(const std::vector<Kel::String>& fields, size_t index)
{
    const Kel::String& text = Field(fields, index);
    if (text.IsEmpty())
        return Now();
    return static_cast<uint64_t>(std::wcstoull(text.c_str(), nullptr, 10));
}

int IntField(const std::vector<Kel::String>& fields, size_t index)
{
    return Field(fields, index).ToInt();
}

// The location is column 0 in both files, so one function serves documents and folders. If nothing
// is decoded the location is empty.
Kel::String LocationField(const std::vector<Kel::String>& fields)
{
    std::vector<uint8_t> bytes;
    StringUtils::Base64Decode(Field(fields, 0), bytes);
    Kel::String location;
    if (!bytes.empty())
        DecodeUTF8ToString(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), location);
    return location;
}

// Base64 contains neither tabs nor line ends, so a location cannot break the column layout.
// LocationField is the inverse.
Kel::String EncodeLocation(const Kel::String& location)
{
    AnsiString utf8 = StringToUTF8(location);
    std::vector<uint8_t> bytes(utf8.c_str(), utf8.c_str() + utf8.GetLength());
    return StringUtils::Base64Encode(bytes);
}

// Oldest first; equal times by the decoded file name, or the folder's POSIX path.
bool DocumentBefore(const RecentDocument& a, const RecentDocument& b)
{
    if (a.m_Time != b.m_Time)
        return a.m_Time < b.m_Time;
    return CompareText(a.m_File.GetName(true).c_str(), b.m_File.GetName(true).c_str()) < 0;
}

bool FolderBefore(const RecentFolder& a, const RecentFolder& b)
{
    if (a.m_Time != b.m_Time)
        return a.m_Time < b.m_Time;
    return CompareText(a.m_Folder.GetPath().c_str(), b.m_Folder.GetPath().c_str()) < 0;
}

// Not the exact reverse of DocumentBefore: times run newest first, but entries with equal times
// still go by ascending name.
bool DocumentAfter(const RecentDocument& a, const RecentDocument& b)
{
    if (a.m_Time != b.m_Time)
        return a.m_Time > b.m_Time;
    return CompareText(a.m_File.GetName(true).c_str(), b.m_File.GetName(true).c_str()) < 0;
}

bool FolderAfter(const RecentFolder& a, const RecentFolder& b)
{
    if (a.m_Time != b.m_Time)
        return a.m_Time > b.m_Time;
    return CompareText(a.m_Folder.GetPath().c_str(), b.m_Folder.GetPath().c_str()) < 0;
}

// Returns a pointer into the list. Sorting and adding other entries leave it valid, but removing
// the entry ends it, and so does a merge with a newer time, which replaces the entry.
template <typename List, typename Pred>
typename List::value_type* FindIn(List& list, Pred pred)
{
    for (auto& entry : list)
        if (pred(entry))
            return &entry;
    return nullptr;
}

// The entry at the index in list order; null outside the list.
template <typename List>
typename List::value_type* EntryAt(List& list, int index)
{
    if (index < 0)
        return nullptr;
    for (auto& entry : list)
        if (index-- == 0)
            return &entry;
    return nullptr;
}

} // namespace

RecentDocumentsManager::RecentDocumentsManager(RecentDocumentsFilter* filter) :
    m_Modified(false),
    m_LoadMode(LOAD_NONE),
    m_NextDocumentNumber(1),
    m_NextFolderNumber(1),
    m_Filter(filter)
{
    // The filter is already stored at this point, as loading consults it for the documents.
    Load();
}

RecentDocumentsManager::~RecentDocumentsManager()
{
    // Rewrites the files only if something changed. Passing true skips the final sort, which a
    // dying object does not need.
    if (m_Modified)
        FullSave(true);
}

DiskFolder RecentDocumentsManager::GetListsFolder()
{
    return DiskFolder::GetUserApplicationSupportFolder(true, true);
}

// The path is built on first use and kept; GetFoldersFile works the same way.
const DiskFile& RecentDocumentsManager::GetDocumentsFile()
{
    if (!m_DocumentsFile.IsSet())
        m_DocumentsFile = DiskFile(GetListsFolder(), Kel::String(kDocumentsFileName));
    return m_DocumentsFile;
}

const DiskFile& RecentDocumentsManager::GetFoldersFile()
{
    if (!m_FoldersFile.IsSet())
        m_FoldersFile = DiskFile(GetListsFolder(), Kel::String(kFoldersFileName));
    return m_FoldersFile;
}

// Folders are read before documents. Otherwise a document could enter its folder with a newer
// time, and MergeFolder would then ignore the older stored line and lose its pin. The result tells
// whether a non-empty line was read from either file.
bool RecentDocumentsManager::Load()
{
    bool readAny = false;
    m_LoadMode = LOAD_FOLDERS;
    m_Modified = false;

    if (GetFoldersFile().Exists())
    {
        for (const std::vector<Kel::String>& fields : ReadLines(GetFoldersFile()))
        {
            readAny = true;
            DiskFolder folder = DiskFolder::FromURLText(LocationField(fields));
            uint64_t time = TimeField(fields, FOLDER_TIME);
            if (IntField(fields, FOLDER_PINNED) != 0)
            {
                MergeFolder(folder, true, time);
            }
            else
            {
                // An unpinned line is what SetFolderPinned appends to withdraw a pin: it cancels
                // the earlier lines for that folder. Setting m_Modified gets both lines dropped at
                // the next full save.
                Kel::String location = folder.GetURLText();
                m_Folders.remove_if([&](const RecentFolder& f) { return f.m_Folder.GetURLText() == location; });
                m_Modified = true;
            }
        }
    }

    m_LoadMode = LOAD_DOCUMENTS;
    int applied = 0;
    if (GetDocumentsFile().Exists())
    {
        for (const std::vector<Kel::String>& fields : ReadLines(GetDocumentsFile()))
        {
            readAny = true;
            DiskFile file = DiskFile::FromURLText(LocationField(fields));
            int32_t number = IntField(fields, DOC_NUMBER);
            // Numbers stay unique and below the largest int, whatever the file holds.
            if (number <= 0 || number == INT_MAX)
                number = 0;
            else if (FindDocumentByNumber(number) &&
                     !(FindDocumentByNumber(number)->m_File.GetURLText() == file.GetURLText()))
                number = 0;
            // Keeps the counter above the numbers read so far: after a line with number 7 the next
            // new document gets at least 8. Excluding INT_MAX above keeps the addition from
            // overflowing.
            if (number >= m_NextDocumentNumber)
                m_NextDocumentNumber = number + 1;
            // A removal line cancels the earlier lines for its location; a later line can add the
            // document again.
            if (IntField(fields, DOC_REMOVED) != 0)
            {
                Kel::String location = file.GetURLText();
                m_Documents.remove_if([&](const RecentDocument& d) { return d.m_File.GetURLText() == location; });
                m_Modified = true;
            }
            else
            {
                AddDocumentAt(file, Field(fields, DOC_TEXT), IntField(fields, DOC_PINNED) != 0, number,
                              TimeField(fields, DOC_TIME));
                ++applied;
            }
        }
    }
    // Differing counts mean that lines were superseded, removed or filtered out, so the file
    // should be rewritten. Three lines for two documents give 3 applied against 2 entries.
    if (static_cast<int>(m_Documents.size()) != applied)
        m_Modified = true;

    SortNewestFirst();
    m_LoadMode = LOAD_NONE;
    return readAny;
}

void RecentDocumentsManager::AddDocument(const DiskFile& file, const Kel::String& text, bool pinned, uint32_t number)
{
    // Numbers from INT_MAX upwards become 0, which asks for the next free number.
    int32_t asInt = number > static_cast<uint32_t>(INT_MAX - 1) ? 0 : static_cast<int32_t>(number);
    AddDocumentAt(file, text, pinned, asInt, Now());
}

// Adds or updates the entry with the same location, depending on the times. A newer time replaces
// the entry and moves it to the front, an equal time can change only the pin, and an older time
// leaves it alone. The folder is merged in each case, unless the filter has refused the document.
void RecentDocumentsManager::AddDocumentAt(const DiskFile& file, const Kel::String& text, bool pinned, int32_t number,
                                           uint64_t time)
{
    if (m_Filter && !m_Filter->AcceptDocument(file, text, pinned, number, time))
        return;

    const bool loadingDocuments = m_LoadMode == LOAD_DOCUMENTS;
    const Kel::String location = file.GetURLText();
    RecentDocument* changed = nullptr;
    auto found = m_Documents.begin();
    for (; found != m_Documents.end(); ++found)
        if (found->m_File.GetURLText() == location)
            break;

    if (found == m_Documents.end())
    {
        if (number == 0)
            number = m_NextDocumentNumber++;
        RecentDocument entry;
        entry.m_File = file;
        entry.m_Time = time;
        entry.m_Text = text;
        entry.m_Pinned = pinned;
        entry.m_Number = number;
        entry.m_Existed = file.Exists();
        m_Documents.push_front(entry);
        changed = &m_Documents.front();
    }
    else if (time > found->m_Time)
    {
        RecentDocument entry;
        entry.m_File = file;
        entry.m_Time = time;
        entry.m_Text = text;
        // While loading, the line states the pin outright, so a later "0" can undo an earlier "1".
        // In a live call an existing pin survives, so opening a pinned document again does not
        // unpin it.
        entry.m_Pinned = pinned || (!loadingDocuments && found->m_Pinned);
        // The number stays with the location, so callers can go on using it after the entry has
        // been replaced.
        entry.m_Number = found->m_Number;
        entry.m_Existed = file.Exists();
        m_Documents.erase(found);
        m_Documents.push_front(entry);
        changed = &m_Documents.front();
    }
    else if (time == found->m_Time)
    {
        // SetDocumentPinned appends a line with the unchanged time, so this branch is where its
        // change takes effect at the next load.
        if (loadingDocuments)
        {
            found->m_Pinned = pinned;
        }
        else if (found->m_Pinned != pinned)
        {
            found->m_Pinned = pinned;
            changed = &*found;
        }
    }

    // Passes no pin of its own. MergeFolder keeps an existing one here, because its mode is not
    // LOAD_FOLDERS.
    MergeFolder(file.GetParentFolder(), false, time);

    // Nothing is appended during a load: that would write to the file whose lines are being
    // replayed.
    if (changed && !loadingDocuments)
    {
        AppendLine(GetDocumentsFile(), DocumentLine(*changed, false));
        m_Modified = true;
    }
}

// Follows the rules of AddDocumentAt by time, but neither writes a line nor sets m_Modified:
// folders without a pin are not stored and come back from their documents at load.
void RecentDocumentsManager::MergeFolder(const DiskFolder& folder, bool pinned, uint64_t time)
{
    const bool loadingFolders = m_LoadMode == LOAD_FOLDERS;
    const Kel::String location = folder.GetURLText();
    auto found = m_Folders.begin();
    for (; found != m_Folders.end(); ++found)
        if (found->m_Folder.GetURLText() == location)
            break;

    if (found == m_Folders.end())
    {
        RecentFolder entry;
        entry.m_Folder = folder;
        entry.m_Time = time;
        entry.m_Pinned = pinned;
        entry.m_Number = m_NextFolderNumber++;
        m_Folders.push_front(entry);
    }
    else if (time > found->m_Time)
    {
        RecentFolder entry;
        entry.m_Folder = folder;
        entry.m_Time = time;
        entry.m_Pinned = pinned || (!loadingFolders && found->m_Pinned);
        entry.m_Number = found->m_Number;
        m_Folders.erase(found);
        m_Folders.push_front(entry);
    }
    else if (time == found->m_Time)
    {
        // When replaying folder lines the last one decides the pin; otherwise a merge can add a
        // pin but not take it away.
        found->m_Pinned = loadingFolders ? pinned : (pinned || found->m_Pinned);
    }
}

// Drops folders that are neither pinned nor the parent of a remaining document. Must run after
// documents have been taken out, since it looks at those still listed.
void RecentDocumentsManager::PruneFolders()
{
    m_Folders.remove_if([this](const RecentFolder& folder) {
        if (folder.m_Pinned)
            return false;
        for (const RecentDocument& document : m_Documents)
            if (document.m_File.GetParentFolder().IsSame(folder.m_Folder))
                return false;
        return true;
    });
}

bool RecentDocumentsManager::HasDocumentsFile()
{
    return GetDocumentsFile().Exists();
}

bool RecentDocumentsManager::Save()
{
    return FullSave(false);
}

// Replaces the appended history with one line per entry, written oldest first, so that later
// appended lines follow on in time. keepSaveOrder leaves the lists in that order instead of
// restoring newest first.
bool RecentDocumentsManager::FullSave(bool keepSaveOrder)
{
    m_Documents.sort(DocumentBefore);
    m_Folders.sort(FolderBefore);

    // The folder must exist before the files in it can be opened for writing.
    GetListsFolder().Create();

    if (!m_Documents.empty())
    {
        // Opening with "wb" empties the file, which is how superseded and removal lines disappear.
        if (FilePtr out = OpenFile(GetDocumentsFile(), "wb"))
            for (const RecentDocument& document : m_Documents)
                if (!WriteText(out.get(), DocumentLine(document, false)))
                    break;
    }
    else if (GetDocumentsFile().Exists())
    {
        // With no documents left the old file has to go, or its lines would bring them back at the
        // next load.
        GetDocumentsFile().Delete();
    }

    bool anyPinned = false;
    for (const RecentFolder& folder : m_Folders)
        anyPinned = anyPinned || folder.m_Pinned;
    // Only pinned folders are stored. Without one the file is deleted, as old lines would
    // otherwise restore pins that have been withdrawn.
    if (!anyPinned)
    {
        if (GetFoldersFile().Exists() && !GetFoldersFile().Delete())
        {
            if (!keepSaveOrder)
                SortNewestFirst();
            // Leaves before m_Modified is cleared, so a pending change is tried again by the
            // destructor.
            return false;
        }
    }
    else if (FilePtr out = OpenFile(GetFoldersFile(), "wb"))
    {
        for (const RecentFolder& folder : m_Folders)
            if (folder.m_Pinned && !WriteText(out.get(), FolderLine(folder)))
                break;
    }

    m_Modified = false;
    if (!keepSaveOrder)
        SortNewestFirst();
    return true;
}

void RecentDocumentsManager::SortNewestFirst()
{
    m_Documents.sort(DocumentAfter);
    m_Folders.sort(FolderAfter);
}

// Mode "ab" keeps the earlier lines and adds this one behind them, where Load lets it override
// them.
void RecentDocumentsManager::AppendLine(const DiskFile& file, const Kel::String& line)
{
    GetListsFolder().Create();
    FilePtr out = OpenFile(file, "ab");
    if (out)
        WriteText(out.get(), line);
}

// Gives the columns in the order of DocumentField. With removed set, the same line cancels the
// document at load instead of adding it.
Kel::String RecentDocumentsManager::DocumentLine(const RecentDocument& document, bool removed) const
{
    Kel::String separator(kFieldSeparator);
    Kel::String line = EncodeLocation(document.m_File.GetURLText());
    line += separator + Kel::String::FromUInt64(document.m_Time);
    line += separator + document.m_Text;
    line += separator + Kel::String(document.m_Pinned ? L"1" : L"0");
    line += separator + Kel::String(removed ? L"1" : L"0");
    line += separator + Kel::String::FromUInt(static_cast<uint32_t>(document.m_Number));
    // Tabs in the name become blanks so that it stays one column.
    line += separator + document.m_File.GetNameWithoutExtension().ReplaceChar(L'\t', L' ');
    return line;
}

Kel::String RecentDocumentsManager::FolderLine(const RecentFolder& folder) const
{
    Kel::String separator(kFieldSeparator);
    Kel::String line = EncodeLocation(folder.m_Folder.GetURLText());
    line += separator + Kel::String::FromUInt64(folder.m_Time);
    line += separator + Kel::String(folder.m_Pinned ? L"1" : L"0");
    return line;
}

int RecentDocumentsManager::GetDocumentCount()
{
    return static_cast<int>(m_Documents.size());
}

int RecentDocumentsManager::GetFolderCount()
{
    return static_cast<int>(m_Folders.size());
}

RecentDocument* RecentDocumentsManager::GetDocument(int index)
{
    return EntryAt(m_Documents, index);
}

// The index follows the present list order and shifts when entries are added, removed or sorted;
// the number is the lasting handle while the object lives.
RecentFolder* RecentDocumentsManager::GetFolder(int index)
{
    return EntryAt(m_Folders, index);
}

RecentDocument* RecentDocumentsManager::FindDocument(const DiskObject& object)
{
    return FindIn(m_Documents, [&](const RecentDocument& d) { return d.m_File == object; });
}

RecentDocument* RecentDocumentsManager::FindDocumentByNumber(int32_t number)
{
    if (number == 0)
        return FindIn(m_Documents, [](const RecentDocument& d) { return d.m_File.GetURLText().IsEmpty(); });
    return FindIn(m_Documents, [&](const RecentDocument& d) { return d.m_Number == number; });
}

RecentFolder* RecentDocumentsManager::FindFolderByNumber(int32_t number)
{
    if (number == 0)
        return FindIn(m_Folders, [](const RecentFolder& f) { return f.m_Folder.GetURLText().IsEmpty(); });
    return FindIn(m_Folders, [&](const RecentFolder& f) { return f.m_Number == number; });
}

// False means an unknown number or a pin already in that state; then nothing is written.
bool RecentDocumentsManager::SetDocumentPinned(int32_t number, bool pinned)
{
    RecentDocument* document = FindDocumentByNumber(number);
    if (!document || document->m_Pinned == pinned)
        return false;
    document->m_Pinned = pinned;
    AppendLine(GetDocumentsFile(), DocumentLine(*document, false));
    m_Modified = true;
    return true;
}

// Unpinning does not take the folder out of the list at once. It stays until PruneFolders next
// runs and finds no document in it.
bool RecentDocumentsManager::SetFolderPinned(int32_t number, bool pinned)
{
    RecentFolder* folder = FindFolderByNumber(number);
    if (!folder || folder->m_Pinned == pinned)
        return false;
    folder->m_Pinned = pinned;
    AppendLine(GetFoldersFile(), FolderLine(*folder));
    m_Modified = true;
    return true;
}

bool RecentDocumentsManager::RemoveDocument(int32_t number)
{
    RecentDocument* document = FindDocumentByNumber(number);
    if (!document)
        return false;
    // The line must be made first, while the entry still exists; the pointer is dead after the
    // removal below.
    AppendLine(GetDocumentsFile(), DocumentLine(*document, true));
    // Comparing addresses removes exactly the entry found, whatever its location or number.
    m_Documents.remove_if([document](const RecentDocument& d) { return &d == document; });
    PruneFolders();
    m_Modified = true;
    return true;
}

// False when there was nothing to clear, otherwise the result of Save. No removal lines are
// appended, because Save rewrites the whole file.
bool RecentDocumentsManager::ClearUnpinned()
{
    size_t before = m_Documents.size();
    m_Documents.remove_if([](const RecentDocument& d) { return !d.m_Pinned; });
    if (m_Documents.size() == before)
        return false;
    m_Modified = true;
    PruneFolders();
    return Save();
}
