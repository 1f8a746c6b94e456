/*
 * Runs the one application object and the services that hang on it. The constructor publishes
 * itself in s_Instance, installs the out-of-memory and assert handlers, notes its thread as the
 * main one and creates the language registry. Settings and the recent documents manager are made
 * on demand. The handlers are free functions: one finds the object through GetInstance, the other
 * reads a global switch. The destructor deletes the registered temporary files before it releases
 * what it owns.
 */
#include "Gui/GuiServices/GuiApplication.h"

#include "Gui/GuiServices/GuiLanguageRegistry.h"
#include "Gui/GuiServices/RecentDocumentsManager.h"
#include "Gui/GuiServices/Settings.h"
#include "Platform/PlatformDebugAssert.h"
#include "Platform/PreferenceService.h"
#include "Utils/DiagnosticsSettings.h"
#include "Utils/ErrorReporting.h"
#include "Utils/Exception.h"
#include "Utils/KelStringList.h"
#include "Utils/NumberText.h"
#include "Utils/ResId.h"
#include "Utils/StringConversions.h"
#include "Utils/TextEncodings.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cstdio>
#include <new>
#include <sstream>

const char GuiApplication::kOutOfMemoryThrowFile[] = "Source/Shared/Gui/GuiServices/Application";

namespace {

// The assert handler gets no application object and may run on any thread, so its switch is an
// atomic global.
std::atomic<bool> g_DebugAssertOutput{true};

const int64_t kKBPerMB = 1024;
const int kSystemCodePage = -1;
// Linux programs carry no creator code: the value the desktop platform gives for none.
const uint32_t kNoCreatorCode = 0x3F3F3F3F; // "????"
// The development language of the program's resources stands in for the bundle's
// first localization.
const wchar_t kFirstLocalization[] = L"en";

// operator new calls this again and again as long as it returns, so it must end in a throw. The
// application is told first, if there is one.
void OutOfMemoryHandler()
{
    if (GuiApplication* app = GuiApplication::GetInstance())
        app->OnOutOfMemory();
    SetThrowFile(GuiApplication::kOutOfMemoryThrowFile);
    SetThrowLine(GuiApplication::kOutOfMemoryThrowLine);
    throw OutOfMemoryException();
}

void DebugAssertOutput(const char*, const char*, const unsigned char* message, const char*, long, const void*)
{
    if (!g_DebugAssertOutput.load() || !message)
        return;
    // The message starts with a length byte: 3, 'a', 'b', 'c' prints "abc".
    std::string text(reinterpret_cast<const char*>(message) + 1, message[0]);
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::string ToUTF8(const Kel::String& text)
{
    return StringToUTF8(text).c_str();
}

} // namespace

GuiApplication::GuiApplication(const GuiApplicationInfo& info, int argumentCount, char** arguments) :
    m_Info(info),
    m_ArgumentCount(argumentCount),
    m_Arguments(arguments),
    m_Reserved(0),
    m_ApplicationFolder(new DiskFolder()),
    m_BundleLanguageLetter(0)
{
    // Set first so that the later steps of construction can already reach the object.
    s_Instance = this;
    std::set_new_handler(OutOfMemoryHandler);
    Platform::InstallDebugAssertOutputHandler(DebugAssertOutput);
    SetLogFileFolder(DiskFolder::GetExecutableFolder().GetPath().c_str());
    m_MainThreadId = GetCurrentThreadIdText();
    m_LanguageRegistry.Reset(new GuiLanguageRegistry());
    SetApplicationName(m_Info.m_ProductName);
    // The running program's own preference domain is its application id.
    if (!m_Info.m_ApplicationId.IsEmpty())
        Platform::PreferenceService::GetInstance().SetCurrentApplicationDomain(ToUTF8(m_Info.m_ApplicationId));
}

GuiApplication::~GuiApplication()
{
    DiskFile::DeleteTemporaryFiles();
    m_Settings.Reset(nullptr);
    m_ApplicationFolder.Reset(nullptr);
    // A newer instance that has taken over the pointer stays published.
    if (s_Instance == this)
        s_Instance = nullptr;
    m_RecentDocuments.Reset(nullptr);
    m_LanguageRegistry.Reset(nullptr);
}

GuiApplication* GuiApplication::s_Instance = nullptr;

GuiApplication* GuiApplication::GetInstance()
{
    return s_Instance;
}

void GuiApplication::OpenFiles(const std::vector<DiskFile>&)
{
}

void GuiApplication::HandleFileListEvent(const std::vector<DiskFile>&)
{
}

GuiLanguageRegistry* GuiApplication::GetLanguageRegistry()
{
    return m_LanguageRegistry.Get();
}

void GuiApplication::CreateRecentDocumentsManager(RecentDocumentsFilter* filter)
{
    // Only the first call has an effect. GetRecentDocumentsManager calls this with a null filter,
    // so a filter must be given before the manager is first asked for.
    if (!m_RecentDocuments.Get())
        m_RecentDocuments.Reset(new RecentDocumentsManager(filter));
}

IRecentDocumentsManager* GuiApplication::GetRecentDocumentsManager()
{
    CreateRecentDocumentsManager(nullptr);
    return m_RecentDocuments.Get();
}

int64_t GuiApplication::GetFreePhysicalMemoryKB()
{
    // A reserve of 64 MB counts as 65536 KB. The subtraction is done in 64 bits and not clamped,
    // so the result turns negative when the reserve and the memory in use exceed the total.
    int32_t reserveKB = m_Info.m_MemoryReserveMB * static_cast<int32_t>(kKBPerMB);
    return static_cast<int64_t>(PhysicalMemoryKB()) - reserveKB - static_cast<int64_t>(ResidentMemoryKB());
}

int64_t GuiApplication::GetFreeAddressSpaceKB()
{
    int32_t reserveKB = m_Info.m_MemoryReserveMB * static_cast<int32_t>(kKBPerMB);
    return static_cast<int64_t>(AddressSpaceKB()) - reserveKB - static_cast<int64_t>(VirtualMemoryKB());
}

Settings* GuiApplication::GetSettings()
{
    // Stays null when settings are switched off or CreateSettings lacks a name or key, so callers
    // must accept null; in the second case each call tries again.
    if (!m_Settings.Get() && !m_Info.m_NoSettings)
        CreateSettings();
    return m_Settings.Get();
}

void GuiApplication::CreateSettings()
{
    // The old settings go first, so an incomplete m_Info leaves none rather than stale ones.
    m_Settings.Reset(nullptr);
    Kel::String company = GetCompanyName();
    Kel::String product = GetProductName();
    if (company.IsEmpty() || product.IsEmpty() || m_Info.m_PreferencesKey.IsEmpty() || m_Info.m_ApplicationId.IsEmpty())
        return;
    m_Settings.Reset(new Settings(company, product, m_Info.m_PreferencesKey, m_Info.m_ApplicationId));
    if (m_Info.m_MergeMachineSettings)
        m_Settings.Get()->MergeMachineIntoUser();
}

Kel::String GuiApplication::GetCurrentThreadIdText()
{
    std::ostringstream text;
    text << boost::this_thread::get_id();
    return Kel::String(text.str().c_str(), -1);
}

bool GuiApplication::IsMainThread() const
{
    return GetCurrentThreadIdText() == m_MainThreadId;
}

Kel::String GuiApplication::GetCommandLineText() const
{
    Kel::String text;
    if (!m_Arguments)
        return text;
    bool first = true;
    // Argument 0 is the program itself. No quotes are added, so SplitCommandLine would take an
    // argument with a space in it as two.
    for (int i = 1; i < m_ArgumentCount; ++i)
    {
        if (!m_Arguments[i])
            continue;
        if (!first)
            text += L' ';
        text += Kel::String(m_Arguments[i], kSystemCodePage);
        first = false;
    }
    return text;
}

// A space ends a part unless it is inside quotes, and the quotes themselves are dropped: a "b c" d
// gives a, b c and d. Repeated spaces and "" add no part, and an unclosed quote runs to the end of
// the text.
void GuiApplication::SplitCommandLine(const Kel::String& text, Kel::StringList& parts)
{
    std::wstring part;
    bool quoted = false;
    for (size_t i = 0; i < text.GetLength(); ++i)
    {
        wchar_t c = text[i];
        if (c == L'"')
        {
            quoted = !quoted;
        }
        else if (c == L' ' && !quoted)
        {
            if (!part.empty())
                parts.Append(Kel::String(part));
            part.clear();
        }
        else
        {
            part += c;
        }
    }
    if (!part.empty())
        parts.Append(Kel::String(part));
}

void GuiApplication::SetApplicationFolder(const DiskObject& object)
{
    *m_ApplicationFolder.Get() = DiskFolder::FromURLText(object.GetURLText());
}

DiskFolder GuiApplication::GetApplicationSubfolder(const Kel::String& name) const
{
    return DiskFolder(*m_ApplicationFolder.Get(), name);
}

uint32_t GuiApplication::GetBundleCreatorCode()
{
    return kNoCreatorCode;
}

Kel::String GuiApplication::GetBundleCreatorText()
{
    return StringUtils::TextFromFourCharCode(GetBundleCreatorCode());
}

char GuiApplication::GetBundleLanguageLetter()
{
    if (m_BundleLanguageLetter == 0)
        m_BundleLanguageLetter = LanguageLetterFromLocalization(Kel::String(kFirstLocalization));
    return m_BundleLanguageLetter;
}

char GuiApplication::LanguageLetterFromLocalization(const Kel::String& localization)
{
    static const struct
    {
        const wchar_t* code;
        char letter;
    } kLetters[] = {
        {L"en", 'E'}, {L"de", 'G'}, {L"ja", 'J'}, {L"fr", 'F'}, {L"es", 'S'},
    };
    // Codes must match exactly: "de" gives G, while "de-AT" or an unknown code falls through to E.
    for (const auto& entry : kLetters)
        if (localization == Kel::String(entry.code))
            return entry.letter;
    return 'E';
}

void GuiApplication::SetDebugAssertOutputEnabled(bool enabled)
{
    g_DebugAssertOutput.store(enabled);
}

bool GuiApplication::IsDebugAssertOutputEnabled()
{
    return g_DebugAssertOutput.load();
}
