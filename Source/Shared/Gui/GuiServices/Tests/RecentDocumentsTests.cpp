/*
 * Tests RecentDocumentsManager, which keeps documents and their folders in memory and in two text
 * files. An add or a removal is appended to the documents file at once, loading replays those
 * lines to rebuild the list, and Save rewrites the file in its shortest form. Several tests write
 * the raw lines themselves and then open a manager on them. Closing a manager also saves, so one
 * is destroyed before its file is replaced or read by the next.
 */
#include "AppServicesTestSupport.h"

#include "Gui/GuiServices/RecentDocumentsManager.h"
#include "TestSupport/TempEnv.h"
#include "Utils/Base64.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace AppServicesTest;

namespace {

// The application is a member, so it exists before a test opens its first manager and is still
// there when the last local one is destroyed.
class RecentDocumentsTest : public ::testing::Test
{
protected:
    RecentDocumentsTest() : m_App(MakeInfo(), 0, nullptr)
    {
        m_Docs = TempDir() + "/Docs";
        MakeDirs(m_Docs + "/Sub");
    }

    // The caller owns the manager but also keeps the filter, which is passed as a plain pointer. A
    // filter must be declared before the managers that use it so that it outlives them.
    std::unique_ptr<RecentDocumentsManager> Open(RecentDocumentsFilter* filter = nullptr)
    {
        return std::unique_ptr<RecentDocumentsManager>(new RecentDocumentsManager(filter));
    }

    // Writes a real file, so that checks for existence succeed. The parent folder must be there
    // already: the constructor makes Docs and Docs/Sub.
    DiskFile Doc(const std::string& relative)
    {
        std::string path = m_Docs + "/" + relative;
        TestSupport::WriteFile(path, "score");
        return DiskFile(S2W(path));
    }

    std::string DocumentsPath(RecentDocumentsManager& manager) { return W2S(manager.GetDocumentsFile().GetPath()); }
    std::string FoldersPath(RecentDocumentsManager& manager) { return W2S(manager.GetFoldersFile().GetPath()); }

    // Builds the first field of a stored line: the URL text as narrow bytes, encoded in Base64.
    static std::string Location64(const DiskObject& object)
    {
        return W2S(StringUtils::Base64Encode(Bytes(W2S(object.GetURLText()))));
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

    // Writes the documents file before a manager reads it.
    void WriteDocuments(const std::string& text)
    {
        // This manager is opened only to learn the path. It has to be gone before the text is
        // written, or its closing save could replace that text.
        auto probe = Open();
        std::string path = DocumentsPath(*probe);
        probe.reset();
        MakeDirs(path.substr(0, path.rfind('/')));
        TestSupport::WriteFile(path, text);
    }

    // Counts newline characters, so a last line without one is not included.
    static size_t LineCount(const std::string& path)
    {
        std::string text = TestSupport::ReadFile(path);
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    GuiApplication m_App;
    std::string m_Docs;
};

// The slashes on both sides make the test match the folder Sub and not a file whose name merely
// starts that way.
class RefuseSub : public RecentDocumentsFilter
{
public:
    bool AcceptDocument(const DiskFile& file, const Kel::String&, bool, int32_t, uint64_t) override
    {
        return W2S(file.GetPath()).find("/Sub/") == std::string::npos;
    }
};

} // namespace

TEST_F(RecentDocumentsTest, JournalRoundTrip)
{
    DiskFile a = Doc("a.mscz"), b = Doc("Sub/b.mscz"), c = Doc("c.mscz");
    int32_t numberB;
    {
        auto manager = Open();
        EXPECT_FALSE(manager->HasDocumentsFile());
        manager->AddDocument(a, L"first", false, 0);
        manager->AddDocument(b, L"", true, 0);
        manager->AddDocument(c, L"", false, 0);
        EXPECT_TRUE(manager->HasDocumentsFile());
        EXPECT_EQ(manager->GetDocumentCount(), 3);
        // Documents a and c share Docs and b lies in Docs/Sub, which makes two folders.
        EXPECT_EQ(manager->GetFolderCount(), 2);
        numberB = manager->FindDocument(b)->m_Number;
        EXPECT_TRUE(manager->RemoveDocument(manager->FindDocument(c)->m_Number));
        // An unknown number is refused and adds no line, so the count below stays at four.
        EXPECT_FALSE(manager->RemoveDocument(999));
        // Every change went to the journal at once: three adds and a removal.
        EXPECT_EQ(LineCount(DocumentsPath(*manager)), 4u);
        // The journal alone must carry the lists: put it back after the closing save.
        std::string path = DocumentsPath(*manager);
        std::string journal = TestSupport::ReadFile(path);
        manager.reset();
        TestSupport::WriteFile(path, journal);
    }
    auto manager = Open();
    EXPECT_TRUE(manager->IsModified()); // the removal makes a compaction due
    ASSERT_EQ(manager->GetDocumentCount(), 2);
    EXPECT_EQ(manager->FindDocument(c), nullptr);
    ASSERT_NE(manager->FindDocument(b), nullptr);
    EXPECT_TRUE(manager->FindDocument(b)->m_Pinned);
    // A number belongs to its document across runs, which is why it is stored in the line and not
    // given out afresh on loading.
    EXPECT_EQ(manager->FindDocument(b)->m_Number, numberB);
    EXPECT_EQ(W(manager->FindDocument(a)->m_Text), L"first");
    EXPECT_TRUE(manager->FindDocument(a)->m_Existed);
    EXPECT_TRUE(manager->Save());
    // Saving turns the four journal lines into two, one for each document that is left.
    EXPECT_EQ(LineCount(DocumentsPath(*manager)), 2u);
    EXPECT_FALSE(manager->IsModified());
}

TEST_F(RecentDocumentsTest, LoadingMergesDuplicatesAndRemovals)
{
    DiskFile a = Doc("a.mscz"), b = Doc("b.mscz");
    std::string la = Location64(a), lb = Location64(b);
    // The fields are location, time, text, pinned, removed, number and a last text. Both lines for
    // a become one entry, and the one with time 200 and text "two" wins. The second line for b has
    // the removed field set, so b disappears although its first line was pinned.
    WriteDocuments(la + "\t100\tone\t0\t0\t3\ta\n" + la + "\t200\ttwo\t0\t0\t3\ta\n" + lb + "\t150\t\t1\t0\t7\tb\n" +
                   lb + "\t160\t\t0\t1\t7\tb\n");
    auto manager = Open();
    EXPECT_TRUE(manager->IsModified());
    ASSERT_EQ(manager->GetDocumentCount(), 1);
    RecentDocument* doc = manager->GetDocument(0);
    EXPECT_EQ(doc->m_Time, 200u);
    EXPECT_EQ(W(doc->m_Text), L"two");
    EXPECT_EQ(doc->m_Number, 3);
    // Numbers go on after the largest read, removed lines included.
    manager->AddDocument(Doc("new.mscz"), L"", false, 0);
    // The largest number read is 7, on the removed b, so the new document gets 8. It stands at
    // index 0 because the list runs from newest to oldest.
    EXPECT_EQ(manager->GetDocument(0)->m_Number, 8);
    EXPECT_TRUE(manager->Save());
    EXPECT_EQ(LineCount(DocumentsPath(*manager)), 2u);
}

TEST_F(RecentDocumentsTest, AddingAgainMovesToTheFrontOnlyWhenNewer)
{
    DiskFile a = Doc("a.mscz"), b = Doc("b.mscz");
    std::string now = std::to_string(std::time(nullptr));
    // These lines stop after the number, and the last text may be left out. The time of b,
    // 4000000000, lies in the year 2096, so b stays ahead of whatever is added now.
    WriteDocuments(Location64(a) + "\t100\t\t1\t0\t1\n" + Location64(b) + "\t4000000000\t\t0\t0\t2\n");
    auto manager = Open();
    ASSERT_EQ(W(manager->GetDocument(0)->m_File.GetURLText()), W(b.GetURLText()));
    manager->AddDocument(a, L"again", false, 0);
    // Newer than its entry: same number, mark kept, but still behind the far-future b.
    RecentDocument* doc = manager->FindDocument(a);
    EXPECT_EQ(doc->m_Number, 1);
    EXPECT_TRUE(doc->m_Pinned);
    EXPECT_EQ(W(doc->m_Text), L"again");
    // The present time is earlier than the one stored for b, so neither the time nor the text of
    // its entry changes.
    manager->AddDocument(b, L"older", false, 0);
    EXPECT_EQ(manager->FindDocument(b)->m_Time, 4000000000u);
    EXPECT_TRUE(manager->FindDocument(b)->m_Text.IsEmpty());
}

TEST_F(RecentDocumentsTest, ShortLinesTakeDefaults)
{
    DiskFile a = Doc("a.mscz");
    // Taken before loading, because a line without a time gets the current one, which can then
    // only be equal or later.
    uint64_t before = static_cast<uint64_t>(std::time(nullptr));
    WriteDocuments(Location64(a) + "\n");
    auto manager = Open();
    ASSERT_EQ(manager->GetDocumentCount(), 1);
    RecentDocument* doc = manager->GetDocument(0);
    EXPECT_GE(doc->m_Time, before);
    EXPECT_TRUE(doc->m_Text.IsEmpty());
    EXPECT_FALSE(doc->m_Pinned);
    // A line without a number is given the first free one, starting from 1.
    EXPECT_EQ(doc->m_Number, 1);
    // Indexes outside the list give null, both one past the end and below zero.
    EXPECT_EQ(manager->GetDocument(1), nullptr);
    EXPECT_EQ(manager->GetDocument(-1), nullptr);
}

TEST_F(RecentDocumentsTest, CorruptFilesLoadWhatCanBeRead)
{
    DiskFile a = Doc("a.mscz");
    std::string good = Location64(a) + "\t300\tok\t0\t0\t4\ta\n";
    std::string junk;
    junk += std::string(200000, 'A') + "\n";                                   // far too long a line
    junk += "!!!!not base64\t\t\t\t\t\t\t\t\t\t\n";                            // nonsense location
    junk += "\xff\xfe\x80garbage\t-5\tx\t9\t9\t-9\n";                          // not UTF-8, bad numbers
    junk += "\t\t\t\n\n   \n";                                                 // blank lines
    // The number here is the largest a signed 32-bit integer can hold. Simply adding one to it
    // would overflow, which is why a document is added at the end and its number checked again.
    junk += Location64(a).substr(0, 5) + "\t2147483647\t\t1\t0\t2147483647\n"; // truncated location
    // The explicit length keeps the three zero bytes; without it the string would end at the first
    // and be empty.
    junk += std::string("\0\0\0", 3) + "\n";
    // The intact line for a stands between the junk and a cut copy of itself, so neither may spoil
    // what was read from it.
    WriteDocuments(junk + good + good.substr(0, good.size() / 2)); // ends mid-line
    auto manager = Open();
    ASSERT_NE(manager->FindDocument(a), nullptr);
    EXPECT_EQ(W(manager->FindDocument(a)->m_Text), L"ok");
    // Whatever else was read keeps numbers unique and positive.
    std::vector<int32_t> numbers;
    for (auto it = manager->DocumentsBegin(); it != manager->DocumentsEnd(); ++it)
    {
        EXPECT_GT(it->m_Number, 0);
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), it->m_Number), 0);
        numbers.push_back(it->m_Number);
    }
    manager->AddDocument(Doc("b.mscz"), L"", false, 0);
    EXPECT_GT(manager->FindDocument(Doc("b.mscz"))->m_Number, 0);
    EXPECT_TRUE(manager->Save());
}

TEST_F(RecentDocumentsTest, PinningClearingAndFolderPruning)
{
    DiskFile a = Doc("a.mscz"), b = Doc("Sub/b.mscz");
    auto manager = Open();
    manager->AddDocument(a, L"", true, 0);
    int32_t numberA = manager->FindDocument(a)->m_Number;
    // Every document pinned: nothing to clear, nothing written.
    std::string before = TestSupport::ReadFile(DocumentsPath(*manager));
    EXPECT_FALSE(manager->ClearUnpinned());
    EXPECT_EQ(TestSupport::ReadFile(DocumentsPath(*manager)), before);

    manager->AddDocument(b, L"", false, 0);
    EXPECT_EQ(manager->GetFolderCount(), 2);
    // The result tells whether anything changed: a document already pinned and an unknown number
    // both give false.
    EXPECT_FALSE(manager->SetDocumentPinned(numberA, true));
    EXPECT_FALSE(manager->SetDocumentPinned(12345, true));
    EXPECT_TRUE(manager->ClearUnpinned());
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_EQ(manager->GetFolderCount(), 1); // Sub went with its last document

    // A pinned folder outlives its documents and is the one kind written out.
    RecentFolder* docsFolder = manager->GetFolder(0);
    ASSERT_NE(docsFolder, nullptr);
    EXPECT_TRUE(manager->SetFolderPinned(docsFolder->m_Number, true));
    EXPECT_FALSE(manager->SetFolderPinned(docsFolder->m_Number, true));
    // A pin protects a document from ClearUnpinned only; removing it by number still works.
    EXPECT_TRUE(manager->RemoveDocument(numberA));
    EXPECT_EQ(manager->GetFolderCount(), 1);
    EXPECT_TRUE(manager->Save());
    EXPECT_FALSE(PathExists(DocumentsPath(*manager))); // no documents: the file goes
    EXPECT_TRUE(PathExists(FoldersPath(*manager)));
    manager.reset();

    manager = Open();
    EXPECT_EQ(manager->GetDocumentCount(), 0);
    ASSERT_EQ(manager->GetFolderCount(), 1);
    EXPECT_TRUE(manager->GetFolder(0)->m_Pinned);
    // This folder has no documents left, so its pin was the only reason to keep it on disk.
    EXPECT_TRUE(manager->SetFolderPinned(manager->GetFolder(0)->m_Number, false));
    EXPECT_TRUE(manager->Save());
    EXPECT_FALSE(PathExists(FoldersPath(*manager))); // no pinned folder: the file goes
}

TEST_F(RecentDocumentsTest, NonAsciiLocationsAndTheFilter)
{
    DiskFile score = Doc("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.mscz"); // été 日.mscz
    DiskFile refused = Doc("Sub/x.mscz");
    RefuseSub filter;
    {
        auto manager = Open(&filter);
        manager->AddDocument(score, L"", false, 0);
        // A refused document is dropped without an error, so the count stays at one.
        manager->AddDocument(refused, L"", false, 0);
        EXPECT_EQ(manager->GetDocumentCount(), 1);
        // Without a filter the same document is accepted.
        manager->SetFilter(nullptr);
        manager->AddDocument(refused, L"", false, 0);
        EXPECT_EQ(manager->GetDocumentCount(), 2);
    }
    // The filter also drops stored documents while loading; the next save leaves them out.
    auto manager = Open(&filter);
    ASSERT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_EQ(W(manager->GetDocument(0)->m_File.GetURLText()), W(score.GetURLText()));
    EXPECT_TRUE(manager->GetDocument(0)->m_File.Exists());
    // The list in memory is now shorter than the file, so a save is due.
    EXPECT_TRUE(manager->IsModified());
}

TEST_F(RecentDocumentsTest, NumberZeroFindsOnlyAnUnsetEntry)
{
    auto manager = Open();
    manager->AddDocument(Doc("a.mscz"), L"", false, 0);
    // Documents with a real file are numbered from 1, so zero finds nothing yet.
    EXPECT_EQ(manager->FindDocumentByNumber(0), nullptr);
    // An unset file is given an entry too, and that entry keeps number zero, so a look-up by zero
    // can succeed from here on.
    manager->AddDocument(DiskFile(), L"", false, 0);
    ASSERT_NE(manager->FindDocumentByNumber(0), nullptr);
    EXPECT_FALSE(manager->FindDocumentByNumber(0)->m_File.IsSet());
}
