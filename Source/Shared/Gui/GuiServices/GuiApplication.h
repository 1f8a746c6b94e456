// GuiApplication: the one application object of a program, built on the main thread
// before other threads start, and the static services any code may call whether or
// not the object exists (instance, names, bundle, versions, user). The object keeps the
// program's description record and command line, knows the main thread, owns the
// per-application services (settings, language registry, recent documents) and
// installs the process-wide hooks.
#pragma once

#include "Gui/GuiServices/ApplicationBundle.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/GuiApplicationInfo.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>
#include <exception>
#include <vector>

class GuiLanguageRegistry;
class IRecentDocumentsManager;
class RecentDocumentsFilter;
class Settings;
namespace Kel {
class StringList;
}

// Thrown when an allocation fails.
class OutOfMemoryException : public std::exception
{};

class GuiApplication : public NonCopyable
{
public:
    // The source location recorded as the throw location of an allocation failure.
    static const char kOutOfMemoryThrowFile[];
    static const int kOutOfMemoryThrowLine = 76;

    GuiApplication(const GuiApplicationInfo& info, int argumentCount, char** arguments);
    virtual ~GuiApplication();

    // The latest application object built, or null.
    static GuiApplication* GetInstance();
    const GuiApplicationInfo& GetInfo() const { return m_Info; }

    virtual void Reserved2() {}
    virtual void OpenFiles(const std::vector<DiskFile>& files);
    virtual void HandleFileListEvent(const std::vector<DiskFile>& files);
    virtual int Reserved5() { return 0; }
    virtual int Reserved6() { return 0; }
    virtual int Reserved7() { return 0; }
    virtual void Reserved8() {}
    virtual void PreInit() {}
    virtual GuiLanguageRegistry* GetLanguageRegistry();
    virtual int Reserved11() { return 0; }
    // Makes the recent-documents list with that filter unless it exists already.
    virtual void CreateRecentDocumentsManager(RecentDocumentsFilter* filter);
    virtual IRecentDocumentsManager* GetRecentDocumentsManager();
    virtual int64_t GetFreePhysicalMemoryKB();
    virtual int64_t GetFreeAddressSpaceKB();
    virtual bool OnOutOfMemory() { return true; }
    virtual bool Reserved17() { return true; }
    virtual bool Reserved18() { return true; }
    virtual void Reserved19() {}
    virtual char GetDefaultLanguageLetter() { return 'E'; }
    virtual bool Reserved21() { return true; }
    virtual void Reserved22() {}

    // The settings store, made on first use; null when the application has none.
    Settings* GetSettings();
    void CreateSettings();

    bool IsMainThread() const;
    // The text form of the calling thread's identity.
    static Kel::String GetCurrentThreadIdText();

    Kel::String GetCommandLineText() const;
    static void SplitCommandLine(const Kel::String& text, Kel::StringList& parts);

    void SetApplicationFolder(const DiskObject& object);
    DiskFolder GetApplicationSubfolder(const Kel::String& name) const;

    static uint32_t GetBundleCreatorCode();
    static Kel::String GetBundleCreatorText();
    char GetBundleLanguageLetter();
    // 'E', 'G', 'J', 'F' or 'S' for en, de, ja, fr, es; 'E' for anything else.
    static char LanguageLetterFromLocalization(const Kel::String& localization);
    static void SetDebugAssertOutputEnabled(bool enabled);
    static bool IsDebugAssertOutputEnabled();

    // The running application's names; empty without an application object.
    static Kel::String GetCompanyName();
    static Kel::String GetShortProductName();
    static Kel::String GetProductName();
    static Kel::String GetAlternateProductName();

    // The folder that holds the program's bundle; not set when unknown.
    static DiskFolder GetApplicationParentFolder();

    // The bundle of the application's identifier when there is one, else the main bundle.
    static const ApplicationBundle* GetApplicationBundle();
    static const ApplicationBundle* GetMainBundle();
    static void GetBundleVersionNumbers(int& major, int& minor, int& revision, int& build,
                                        const ApplicationBundle* bundle = nullptr);
    static void GetDefaultVersionNumbers(int& major, int& minor, int& revision, int& build);
    static int GetBundleVersionCode(const ApplicationBundle* bundle = nullptr);
    static Kel::String GetBundleVersionString(bool withBuild, const ApplicationBundle* bundle = nullptr);
    static Kel::String GetShortVersionString(const ApplicationBundle* bundle = nullptr);
    static Kel::String GetBuiltInVersionString(bool withBuild);
    // The short version text of given numbers.
    static Kel::String MakeShortVersionString(int major, int minor, int revision);

    static bool UsesMetricUnits();
    static bool UsesUSUnits() { return !UsesMetricUnits(); }
    // The user's full name when the system has one (name unchanged otherwise); always true.
    static bool GetCurrentUserName(Kel::String& name);

protected:
    GuiApplicationInfo m_Info;
    int m_ArgumentCount;
    char** m_Arguments;
    intptr_t m_Reserved;
    TOwnedPtr<DiskFolder> m_ApplicationFolder;
    TOwnedPtr<Settings> m_Settings;
    Kel::String m_MainThreadId;
    Kel::String m_ReservedText;
    char m_BundleLanguageLetter;
    TOwnedPtr<GuiLanguageRegistry> m_LanguageRegistry;
    TOwnedPtr<IRecentDocumentsManager> m_RecentDocuments;

private:
    static GuiApplication* s_Instance;
};
