#pragma once

// Which operating system the program runs on. The framework knows Windows (platform
// code 1) and the desktop system this build replaces (platform code 3); on Linux the
// platform code is 3 and the version code is kUnknownSystemVersionCode.

const int kWindowsPlatformCode = 1;
const int kMacPlatformCode = 3;
const int kUnknownSystemVersionCode = 0;

bool Is64BitCapable();
void DetectSystemVersion();
int GetSystemVersionCode();
// The name of the first table row with the version code, or "Unknown system version".
const char* GetSystemVersionName();
bool IsMacOSX();
bool IsWindows();
bool IsWindows2000OrLater();
bool IsWindowsXPOrLater();
bool IsWindowsVistaOrLater();
bool IsWindows7OrLater();

// The version code of a binary-coded-decimal system version (0x1068 for 10.6.8);
// a value below 10.0 (no such version is known) gives kUnknownSystemVersionCode.
int SystemVersionCodeFromValue(int versionValue);
// The table's name for a version code.
const char* SystemVersionNameFromCode(int versionCode);
