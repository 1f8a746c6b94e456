#pragma once

class Logger;

// Process-wide switches that decide where the framework's diagnostic texts go. They are
// set during a program's single-threaded start-up and only read afterwards; no locks.

struct ErrorHandlingFlags
{
    bool LogAsserts = false;       // assertion texts and error reports also go to the assertion logger
    bool ShowMessageBoxes = true;  // kept for the settings only
    bool HeapChecking = false;     // kept for the settings only
    bool MaskFPExceptions = false; // kept for the settings only
};

// The process-wide flags, made with the defaults on first use.
const ErrorHandlingFlags& GetErrorHandlingFlags();
void SetErrorHandlingFlags(const ErrorHandlingFlags& flags);

// Logging categories; their names are the preference labels.
enum LogCategory
{
    LOG_MISCELLANEOUS = 0,
    LOG_FLOATING_POINT,
    LOG_UNICODE,
    LOG_RICH_EDIT,
    LOG_WINDOWS_OPTIONS,
    LOG_FONT_HANDLING,
    LOG_STARTUP_LOG,
    LOG_MEMORY_LOGGING,
    LOG_MIDI_DEVICES,
    LOG_SCORE_FILES,
    LOG_OTHER_LOGGING,
    LOG_CATEGORY_COUNT
};

// "Miscellaneous", "FloatingPoint", ... "OtherLogging"; null outside the range.
const char* GetLogCategoryName(int category);
// All categories are off when the process starts; out-of-range categories are off.
bool IsCategoryEnabled(int category);
void SetCategoryEnabled(int category, bool enabled);

// The three logger slots, each owning the logger it holds.
enum class LoggerSlot
{
    GENERAL,   // the program's own logger, kept alive until the process ends
    ASSERTION, // assertion texts and error reports, when LogAsserts is on
    CATEGORY,  // category logging, for categories that are on
};

// Installs a logger into a slot: the same logger again changes nothing; another one
// deletes the logger held before. Null empties the slot.
void InstallLogger(LoggerSlot slot, Logger* logger);
Logger* GetLogger(LoggerSlot slot);
// Empties all three slots, deleting their loggers.
void ClearLoggers();
