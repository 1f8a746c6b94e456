// Loading the diagnostics settings from their preference domain, the per-category
// values, and a few process statistics.
#pragma once

#include "Utils/DebugSettings.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <sys/types.h>

class TreeNode;

// The company and product of the diagnostics store, and its keys.
extern const wchar_t* const DIAGNOSTICS_COMPANY;       // "Marovant Software"
extern const wchar_t* const DIAGNOSTICS_LOGGING_KEY;   // "LoggingSettings"
extern const wchar_t* const DIAGNOSTICS_DEBUGGING_KEY; // "Debugging"
extern const wchar_t* const DIAGNOSTICS_ERRORS_KEY;    // "ErrorHandling"

// Reads "LoggingSettings", "Debugging" and "ErrorHandling", each from the user's
// store when it holds the key, else from the machine's, into the process-wide
// category flags, DebugSettings and error-handling flags. Run once at start-up.
void LoadDiagnosticsSettings();

// The "ErrorHandling" tree. A stored LogAsserts takes effect (absent: off).
void ReadErrorHandlingFlags(const TreeNode& tree, ErrorHandlingFlags& flags);
// Appends LogAsserts, ShowMessageBoxes, HeapChecking, MaskFPExceptions.
void WriteErrorHandlingFlags(TreeNode& tree, const ErrorHandlingFlags& flags);

// Free values under the key named after a category (user store only). The integer
// and flag getters keep the first answer for each (category, key) pair.
int GetCategoryInteger(int category, const Kel::String& key, int defaultValue);
bool GetCategoryBoolean(int category, const Kel::String& key, bool defaultValue);
Kel::String GetCategoryString(int category, const Kel::String& key, const Kel::String& defaultValue);

// Process statistics.
uint64_t PhysicalMemoryKB();
uint64_t AddressSpaceKB(); // the constant 0x40000000
// Resident and virtual bytes of a process; both 0 when it cannot be inspected.
void GetProcessMemory(pid_t pid, uint64_t& residentBytes, uint64_t& virtualBytes);
uint64_t ResidentMemoryKB();
uint64_t VirtualMemoryKB();
// Holds kilobytes / 5120 blocks of 5 MB until the process ends (low-memory tests).
void ConsumeMemory(uint64_t kilobytes);
size_t ConsumedMemoryBlockCount();
// The local time as asctime gives it (24 characters and a line feed).
Kel::String CurrentTimeText();
