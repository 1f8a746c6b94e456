/*
 * Exercises GuiApplication through a small subclass: the hooks it installs for the whole process,
 * the services it creates on demand, and its answers about the command line, threads, memory,
 * folders and language. The instance pointer, the new handler and the assert output handler are
 * shared by the process, so the first test resets them before it looks. Where a test needs a
 * second application, the first goes out of scope beforehand. Settings and recent documents pass
 * from one application to the next through files on disk.
 */
#include "AppServicesTestSupport.h"

#include "Gui/GuiServices/GuiLanguageRegistry.h"
#include "Gui/GuiServices/RecentDocumentsManager.h"
#include "Gui/GuiServices/Settings.h"
#include "Platform/PlatformDebugAssert.h"
#include "TestSupport/StandardErrorCapture.h"
#include "TestSupport/TempEnv.h"
#include "Utils/DiagnosticsSettings.h"
#include "Utils/ErrorReporting.h"
#include "Utils/Exception.h"
#include "Utils/KelStringList.h"
#include "Utils/ResId.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <thread>

using namespace AppServicesTest;

namespace {

// Shows the owned services, which only the object itself may touch.
class ProbeApp : public GuiApplication
{
public:
    explicit ProbeApp(const GuiApplicationInfo& info, int argc = 0, char** argv = nullptr) :
        GuiApplication(info, argc, argv)
    {
    }
    bool HasSettings() const { return m_Settings.Get() != nullptr; }
    bool HasRecentDocuments() const { return m_RecentDocuments.Get() != nullptr; }
    // Returning false lets the new handler go on to throw OutOfMemoryException; the counter shows
    // that the application was asked exactly once.
    bool OnOutOfMemory() override
    {
        ++m_OutOfMemoryCalls;
        return false;
    }
    int m_OutOfMemoryCalls = 0;
};

// Runs the installed handler directly, so the out-of-memory path is reached without using up
// memory. A failed ASSERT_NE returns from this helper only, and the calling test carries on.
void CallNewHandler()
{
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    handler();
}

// Copies the parts into standard strings, which gtest can compare and print.
std::vector<std::wstring> Split(const wchar_t* text)
{
    Kel::StringList parts;
    GuiApplication::SplitCommandLine(Kel::String(text), parts);
    std::vector<std::wstring> out;
    for (size_t i = 0; i < parts.GetCount(); ++i)
        out.push_back(W(parts.GetAt(i)));
    return out;
}

} // namespace

TEST(GuiApplication, ConstructionInstallsTheHooksAndDestructionUndoesItsOwn)
{
    // Blanks the shared state first, so that the values checked inside the block must come from
    // this constructor and not from an earlier test in the same process.
    std::set_new_handler(nullptr);
    Platform::InstallDebugAssertOutputHandler(nullptr);
    SetApplicationName(Kel::String());
    EXPECT_EQ(GuiApplication::GetInstance(), nullptr);
    EXPECT_TRUE(GuiApplication::GetCompanyName().IsEmpty());
    // Declared outside the block so that it can still be asked about its file after the
    // application is gone.
    DiskFile temporary;
    {
        ProbeApp app(MakeInfo());
        EXPECT_EQ(GuiApplication::GetInstance(), &app);
        EXPECT_EQ(W(GuiApplication::GetCompanyName()), L"Vorn");
        EXPECT_NE(std::get_new_handler(), nullptr);
        EXPECT_NE(Platform::GetDebugAssertOutputHandler(), nullptr);
        // "%app" stands for the application name, which was blanked above, so the product name
        // must have been set by the constructor.
        EXPECT_EQ(W(ReplaceAppName(Kel::String(L"%app"))), L"QV Test Product");
        EXPECT_TRUE(app.IsMainThread());
        // The error logs would go beside the executable.
        EXPECT_EQ(W(GetDebugLogPath()), W(DiskFolder::GetExecutableFolder().GetPath()) + L"/debug.log");
        EXPECT_EQ(W(GetStartupLogPath()), W(DiskFolder::GetExecutableFolder().GetPath()) + L"/Startup.log");
        ASSERT_NE(app.GetLanguageRegistry(), nullptr);
        EXPECT_EQ(app.GetLanguageRegistry()->GetLanguage(), 0);
        // Services made on first use only.
        EXPECT_FALSE(app.HasSettings());
        EXPECT_FALSE(app.HasRecentDocuments());

        // An allocation failure asks the application, records where, and throws.
        try
        {
            CallNewHandler();
            ADD_FAILURE() << "no exception";
        }
        catch (const OutOfMemoryException&)
        {
        }
        EXPECT_EQ(app.m_OutOfMemoryCalls, 1);
        // The place recorded is a source path without extension plus a line number. Moving that
        // throw statement means changing the number expected below.
        EXPECT_STREQ(GetThrowFile(), "Source/Shared/Gui/GuiServices/Application");
        EXPECT_EQ(GetThrowLine(), 76);

        temporary = DiskFile::NewTemporaryFileDeletedAtExit();
        ASSERT_TRUE(temporary.WriteBytes(AnsiString("x")));
        EXPECT_TRUE(temporary.Exists());

        // This call creates the manager. The test writes no such document, since only the stored
        // list matters here.
        app.GetRecentDocumentsManager()->AddDocument(DiskFile(S2W(TempDir() + "/a.mscz")), L"", false, 0);
    }
    EXPECT_EQ(GuiApplication::GetInstance(), nullptr);
    // Deletion is tied to the end of the application, not of the process.
    EXPECT_FALSE(temporary.Exists());
    // The hooks stay installed.
    EXPECT_NE(std::get_new_handler(), nullptr);
    EXPECT_NE(Platform::GetDebugAssertOutputHandler(), nullptr);
    // The recent-documents list was saved (compacted) on its way out.
    ProbeApp again(MakeInfo());
    EXPECT_EQ(again.GetRecentDocumentsManager()->GetDocumentCount(), 1);
    // A loaded list that still needs compaction reports itself as modified, so false shows that
    // the closing save left nothing to tidy.
    EXPECT_FALSE(static_cast<RecentDocumentsManager*>(again.GetRecentDocumentsManager())->IsModified());
    EXPECT_THROW(CallNewHandler(), OutOfMemoryException);
}

TEST(GuiApplication, SettingsAreMadeOnFirstUseAndRelocated)
{
    {
        ProbeApp app(MakeInfo());
        Settings* settings = app.GetSettings();
        ASSERT_NE(settings, nullptr);
        // Later calls hand back the same object, so callers may keep the pointer while the
        // application lives.
        EXPECT_EQ(app.GetSettings(), settings);
        settings->SetMachineNode(TreeNode(L"Port", L"7313"));
        settings->SetUserNode(TreeNode(L"ServerSettings", L"127.0.0.1"));
        EXPECT_TRUE(settings->Save(true));
    }
    // Each store has its own folder, and the file in it is named after the application id.
    EXPECT_TRUE(PathExists(PrefsDir() + "/machine/org.example.QuorvisTest.json"));
    EXPECT_TRUE(PathExists(PrefsDir() + "/user/org.example.QuorvisTest.json"));

    GuiApplicationInfo none = MakeInfo();
    none.m_NoSettings = true;
    ProbeApp withoutSettings(none);
    // An application may have no settings at all, so callers of GetSettings must expect null.
    EXPECT_EQ(withoutSettings.GetSettings(), nullptr);
    EXPECT_FALSE(withoutSettings.HasSettings());
}

TEST(GuiApplication, MissingApplicationIdMeansNoSettingsYet)
{
    ProbeApp app(MakeInfo(L""));
    EXPECT_EQ(app.GetSettings(), nullptr);
    // The second call checks that the first one left nothing half made behind.
    EXPECT_EQ(app.GetSettings(), nullptr);
    EXPECT_FALSE(app.HasSettings());
}

TEST(GuiApplication, MergedMachineSettings)
{
    {
        ProbeApp app(MakeInfo());
        app.GetSettings()->SetMachineNode(TreeNode(L"Port", L"7313"));
        app.GetSettings()->GetMachineStore().Save(); // the user store stays unwritten
    }
    GuiApplicationInfo info = MakeInfo();
    info.m_MergeMachineSettings = true;
    ProbeApp app(info);
    // Port was saved in the machine store only, so finding it among the user nodes proves that the
    // merge ran while the settings were created.
    ASSERT_NE(app.GetSettings()->GetUserNode(L"Port"), nullptr);
    // CreateSettings again: the old store goes unsaved and a fresh one is read.
    app.GetSettings()->SetUserNode(TreeNode(L"Unsaved", L"1"));
    app.CreateSettings();
    EXPECT_EQ(app.GetSettings()->GetUserNode(L"Unsaved"), nullptr);
}

TEST(GuiApplication, CommandLine)
{
    EXPECT_EQ(Split(L"a \"b c\" d"), (std::vector<std::wstring>{L"a", L"b c", L"d"}));
    EXPECT_EQ(Split(L"a  b"), (std::vector<std::wstring>{L"a", L"b"}));
    // An empty pair of quotes yields no part at all, not an empty one.
    EXPECT_EQ(Split(L"a \"\" b"), (std::vector<std::wstring>{L"a", L"b"}));
    // Quotes only switch whether a space separates, and may open inside a word: x, then the quoted
    // "y z", then w join into the single part "xy zw".
    EXPECT_EQ(Split(L"x\"y z\"w"), (std::vector<std::wstring>{L"xy zw"}));
    EXPECT_TRUE(Split(L"   ").empty());

    char program[] = "quorvis", option[] = "-x", value[] = "y", accent[] = "caf\xc3\xa9";
    char* args[] = {program, option, nullptr, value, accent};
    // The program name and the null entry are skipped and the rest joined with one space each. The
    // bytes c3 a9 are UTF-8 and arrive as a single é.
    EXPECT_EQ(W(ProbeApp(MakeInfo(), 5, args).GetCommandLineText()), L"-x y caf\u00e9");
    EXPECT_TRUE(ProbeApp(MakeInfo(), 1, args).GetCommandLineText().IsEmpty());
    // A null argument array is accepted even with a count of one.
    EXPECT_TRUE(ProbeApp(MakeInfo(), 1, nullptr).GetCommandLineText().IsEmpty());
}

TEST(GuiApplication, MainThreadIdentity)
{
    ProbeApp app(MakeInfo());
    // Starts as true so that the check fails if the thread never writes its answer. The join comes
    // before the read, so a plain bool is enough.
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = app.IsMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_TRUE(app.IsMainThread());
    EXPECT_FALSE(GuiApplication::GetCurrentThreadIdText().IsEmpty());
}

TEST(GuiApplication, MemoryFigures)
{
    const int64_t reserveKB = 200 * 1024;
    const int64_t slackKB = 256 * 1024; // the process may grow or shrink between the two reads
    ProbeApp app(MakeInfo());
    // Free means the total less a 200 MB reserve (204800 KB) less what the process uses. The casts
    // come before the subtraction, so a shortage gives a negative number instead of wrapping
    // round.
    int64_t expected = int64_t(AddressSpaceKB()) - reserveKB - int64_t(VirtualMemoryKB());
    EXPECT_NEAR(double(app.GetFreeAddressSpaceKB()), double(expected), double(slackKB));
    expected = int64_t(PhysicalMemoryKB()) - reserveKB - int64_t(ResidentMemoryKB());
    EXPECT_NEAR(double(app.GetFreePhysicalMemoryKB()), double(expected), double(slackKB));
}

TEST(GuiApplication, FoldersAndBundleAnswers)
{
    ProbeApp app(MakeInfo());
    DiskFolder base(S2W(TempDir()));
    app.SetApplicationFolder(base);
    EXPECT_TRUE(app.GetApplicationSubfolder(L"Plugins").IsSame(DiskFolder(base, L"Plugins")));

    EXPECT_EQ(app.GetBundleLanguageLetter(), 'E');
    // Asked twice so that a repeated answer is checked as well as the first.
    EXPECT_EQ(app.GetBundleLanguageLetter(), 'E');
    struct
    {
        const wchar_t* code;
        char letter;
    } letters[] = {
        {L"en", 'E'}, {L"de", 'G'}, {L"ja", 'J'}, {L"fr", 'F'}, {L"es", 'S'}, {L"it", 'E'}, {L"", 'E'}, {L"fr_CA", 'E'},
    };
    // Codes must match exactly: "fr" gives F, but "fr_CA" falls back to E, as do the empty code
    // and "it".
    for (const auto& l : letters)
        EXPECT_EQ(GuiApplication::LanguageLetterFromLocalization(l.code), l.letter) << W(Kel::String(l.code));
    EXPECT_EQ(W(GuiApplication::GetBundleCreatorText()), L"????");
    EXPECT_EQ(app.GetDefaultLanguageLetter(), 'E');
}

TEST(GuiApplication, DebugAssertOutputCanBeSwitchedOff)
{
    ProbeApp app(MakeInfo());
    // The first byte is the length: 0x0b is 11, the number of characters in "bad pointer". The
    // literal is split because b, a and d are hex digits and would otherwise be read as part of
    // the escape.
    const unsigned char message[] = "\x0b"
                                    "bad pointer";
    {
        TestSupport::StandardErrorCapture capture;
        Platform::ReportDebugAssert("comp", "p != 0", message, "file.c", 3, nullptr);
        EXPECT_EQ(capture.Text(), "bad pointer\n");
    }
    GuiApplication::SetDebugAssertOutputEnabled(false);
    {
        TestSupport::StandardErrorCapture capture;
        Platform::ReportDebugAssert("comp", "p != 0", message, "file.c", 3, nullptr);
        EXPECT_EQ(capture.Text(), "");
    }
    // The switch is static and outlives this application, so it is turned on again for later
    // tests.
    GuiApplication::SetDebugAssertOutputEnabled(true);
}
