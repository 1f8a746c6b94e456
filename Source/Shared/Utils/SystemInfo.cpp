/*
 * Answers questions about the operating system from a platform code and a version code held in
 * file-level variables. The first query runs DetectSystemVersion, which turns the platform layer's
 * version value into a code through a range table; later queries reuse the result. Names are
 * looked up by code in a second table. Detection sets the desktop platform code, so the Windows
 * queries answer false.
 */
#include "Utils/SystemInfo.h"

#include "Platform/PlatformSystemInfo.h"

namespace {

struct VersionName
{
    int code;
    const char* name;
};

// Row order matters, as the first match wins: code 400 occurs twice and gives "Windows 95".
const VersionName kVersionNames[] = {
    {400, "Windows 95"},     {410, "Windows 98"},       {490, "Windows ME"},
    {351, "Windows NT 3.x"}, {400, "Windows NT 4"},     {500, "Windows 2000"},
    {510, "Windows XP"},     {600, "Windows Vista"},    {700, "Windows 7"},
    {100, "Mac OS X"},       {102, "Mac OS X Jaguar"},  {103, "Mac OS X Panther"},
    {104, "Mac OS X Tiger"}, {105, "Mac OS X Leopard"}, {106, "Mac OS X Snow Leopard"},
    {107, "Mac OS X Lion"},
};

const char kUnknownVersionName[] = "Unknown system version";

struct VersionRange
{
    int last; // highest version value of the range
    int code;
};

const int kFirstKnownVersionValue = 0x1000;
// Rows must stay in ascending order, because the first row whose last value is not exceeded is
// taken: 0x1068 is above 0x105F but within 0x106F, so it gives 106.
const VersionRange kVersionRanges[] = {
    {0x101F, 100}, {0x102F, 102}, {0x103F, 103}, {0x104F, 104}, {0x105F, 105}, {0x106F, 106},
};
// Given to every value above the last range, from 0x1070 upwards.
const int kLatestVersionCode = 107;

const int kWindows2000Code = 500;
const int kWindowsXPCode = 510;
const int kWindowsVistaCode = 600;
const int kWindows7Code = 700;

bool m_SystemDetected = false;
int m_PlatformCode = 0;
int m_SystemVersionCode = 0;

void EnsureDetected()
{
    if (!m_SystemDetected)
        DetectSystemVersion();
}

bool IsWindowsAtLeast(int versionCode)
{
    EnsureDetected();
    // Both systems' codes are plain ints, so the comparison means something only once the platform
    // is known to be Windows.
    return m_PlatformCode == kWindowsPlatformCode && m_SystemVersionCode >= versionCode;
}

} // namespace

int SystemVersionCodeFromValue(int versionValue)
{
    if (versionValue < kFirstKnownVersionValue)
        return kUnknownSystemVersionCode;
    for (const VersionRange& range : kVersionRanges)
        if (versionValue <= range.last)
            return range.code;
    return kLatestVersionCode;
}

// The result is never null and points to static text, which the caller must not free.
const char* SystemVersionNameFromCode(int versionCode)
{
    for (const VersionName& row : kVersionNames)
        if (row.code == versionCode)
            return row.name;
    return kUnknownVersionName;
}

bool Is64BitCapable()
{
    return Platform::Is64BitCapable();
}

// A direct call detects again and overwrites the stored codes.
void DetectSystemVersion()
{
    m_PlatformCode = kMacPlatformCode;
    m_SystemVersionCode = SystemVersionCodeFromValue(Platform::GetDesktopSystemVersionValue());
    m_SystemDetected = true;
}

int GetSystemVersionCode()
{
    EnsureDetected();
    return m_SystemVersionCode;
}

const char* GetSystemVersionName()
{
    EnsureDetected();
    return SystemVersionNameFromCode(m_SystemVersionCode);
}

bool IsMacOSX()
{
    EnsureDetected();
    return m_PlatformCode == kMacPlatformCode;
}

bool IsWindows()
{
    EnsureDetected();
    return m_PlatformCode == kWindowsPlatformCode;
}

bool IsWindows2000OrLater()
{
    return IsWindowsAtLeast(kWindows2000Code);
}
bool IsWindowsXPOrLater()
{
    return IsWindowsAtLeast(kWindowsXPCode);
}
bool IsWindowsVistaOrLater()
{
    return IsWindowsAtLeast(kWindowsVistaCode);
}
bool IsWindows7OrLater()
{
    return IsWindowsAtLeast(kWindows7Code);
}
