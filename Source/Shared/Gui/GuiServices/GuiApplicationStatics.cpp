// The static services of the application object: names, bundle, versions, user.
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskText.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Platform/PlatformDesktop.h"
#include "Platform/PlatformSpecialFolders.h"
#include "Platform/PlatformVersion.h"

namespace {

// A packed version holds the major number in bits 24 to 31, the minor in 20 to 23, the revision in
// 16 to 19 and the build in the low byte. For example 0x02310005 unpacks to 2, 3, 1 and build 5.
const int kMajorShift = 24;
const int kMinorShift = 20;
const int kRevisionShift = 16;
const uint32_t kByteMask = 0xFF;
const uint32_t kNibbleMask = 0x0F;
const int kMajorFactor = 1000;
const int kMinorFactor = 100;
const int kRevisionFactor = 10;
const int kLargestSingleDigit = 9;

Kel::String Number(int value)
{
    return Kel::String(std::to_wstring(value));
}

// Version 2, 3, 1 with build 5 becomes "2.3.1 build 5", or "2.3.1" without the build; zeros are
// written out, unlike in MakeShortVersionString.
Kel::String VersionString(bool withBuild, int major, int minor, int revision, int build)
{
    Kel::String text = Number(major) + L"." + Number(minor) + L"." + Number(revision);
    if (withBuild)
        text += L" build " + Number(build);
    return text;
}

} // namespace

// This and the three getters below return a copy, and test s_Instance because they may be called
// with no application object.
Kel::String GuiApplication::GetCompanyName()
{
    return s_Instance ? s_Instance->m_Info.m_CompanyName : Kel::String();
}

Kel::String GuiApplication::GetShortProductName()
{
    return s_Instance ? s_Instance->m_Info.m_ShortProductName : Kel::String();
}

Kel::String GuiApplication::GetProductName()
{
    return s_Instance ? s_Instance->m_Info.m_ProductName : Kel::String();
}

Kel::String GuiApplication::GetAlternateProductName()
{
    return s_Instance ? s_Instance->m_Info.m_AlternateProductName : Kel::String();
}

const ApplicationBundle* GuiApplication::GetMainBundle()
{
    // Built once, on the first call, and shared from then on, so the returned pointer stays the
    // same and callers must not delete it. The language makes this first initialisation
    // thread-safe.
    static const ApplicationBundle bundle = [] {
        ApplicationBundle main;
        const std::string executable = Platform::GetExecutablePath();
        // Without an executable path the folder stays unset, which GetApplicationParentFolder
        // tests for.
        if (!executable.empty())
            main.folder = DiskFile(DiskText::FromUTF8(executable)).GetParentFolder();
        main.packedVersion = Platform::kPackedVersion;
        return main;
    }();
    return &bundle;
}

const ApplicationBundle* GuiApplication::GetApplicationBundle()
{
    // No bundle can be looked up by identifier here: the main bundle serves.
    return GetMainBundle();
}

DiskFolder GuiApplication::GetApplicationParentFolder()
{
    const DiskFolder bundleFolder = GetMainBundle()->folder;
    if (!bundleFolder.IsSet())
        return DiskFolder();
    return bundleFolder.GetParentFolder();
}

void GuiApplication::GetDefaultVersionNumbers(int& major, int& minor, int& revision, int& build)
{
    major = Platform::kVersionMajor;
    minor = Platform::kVersionMinor;
    revision = Platform::kVersionRevision;
    build = Platform::kVersionBuild;
}

void GuiApplication::GetBundleVersionNumbers(int& major, int& minor, int& revision, int& build,
                                             const ApplicationBundle* bundle)
{
    // The defaults go in first, so the four outputs hold values even when the early return below
    // is taken for a packed version of 0.
    GetDefaultVersionNumbers(major, minor, revision, build);
    if (!bundle)
        bundle = GetMainBundle();
    if (!bundle || bundle->packedVersion == 0)
        return;
    const uint32_t packed = bundle->packedVersion;
    major = static_cast<int>((packed >> kMajorShift) & kByteMask);
    minor = static_cast<int>((packed >> kMinorShift) & kNibbleMask);
    revision = static_cast<int>((packed >> kRevisionShift) & kNibbleMask);
    build = static_cast<int>(packed & kByteMask);
}

int GuiApplication::GetBundleVersionCode(const ApplicationBundle* bundle)
{
    int major, minor, revision, build;
    GetBundleVersionNumbers(major, minor, revision, build, bundle);
    // Version 2.3.1 gives 2310. The build number is not part of the code.
    return major * kMajorFactor + minor * kMinorFactor + revision * kRevisionFactor;
}

Kel::String GuiApplication::GetBundleVersionString(bool withBuild, const ApplicationBundle* bundle)
{
    int major, minor, revision, build;
    GetBundleVersionNumbers(major, minor, revision, build, bundle);
    return VersionString(withBuild, major, minor, revision, build);
}

// Leaves out what is zero or needs no dot: 2, 0, 0 gives "2"; 2, 3, 0 gives "2.3"; 2, 3, 1 gives
// "2.31".
Kel::String GuiApplication::MakeShortVersionString(int major, int minor, int revision)
{
    Kel::String text = Number(major);
    if (minor == 0 && revision == 0)
        return text;
    text += L"." + Number(minor);
    // Minor and revision may run together only while both are single digits. Otherwise a dot
    // separates them and the revision is written even when zero: 2, 10, 1 gives "2.10.1" and 2,
    // 10, 0 gives "2.10.0".
    if (minor <= kLargestSingleDigit && revision <= kLargestSingleDigit)
    {
        if (revision != 0)
            text += Number(revision);
    }
    else
    {
        text += L"." + Number(revision);
    }
    return text;
}

Kel::String GuiApplication::GetShortVersionString(const ApplicationBundle* bundle)
{
    int major, minor, revision, build;
    GetBundleVersionNumbers(major, minor, revision, build, bundle);
    return MakeShortVersionString(major, minor, revision);
}

// Uses the compiled-in numbers directly and so ignores the packed version of a bundle.
Kel::String GuiApplication::GetBuiltInVersionString(bool withBuild)
{
    int major, minor, revision, build;
    GetDefaultVersionNumbers(major, minor, revision, build);
    return VersionString(withBuild, major, minor, revision, build);
}

bool GuiApplication::UsesMetricUnits()
{
    return Platform::UsesMetricUnits();
}

bool GuiApplication::GetCurrentUserName(Kel::String& name)
{
    // A separate UTF-8 buffer receives the name, so the caller's text is replaced only on success
    // and a default put there beforehand survives.
    std::string fullName;
    if (Platform::GetUserFullName(fullName))
        name = DiskText::FromUTF8(fullName);
    return true;
}
