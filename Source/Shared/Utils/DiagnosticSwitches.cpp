/*
 * Holds the process-wide diagnostic state: the error-handling flags, an on/off value per log
 * category, and the slots that own the loggers. Flags and slots are function-local statics, so
 * they are constructed on first use, even when that happens during another file's static
 * initialisation. The category functions check the range before they touch an array.
 */
#include "Utils/DiagnosticSwitches.h"

#include "Utils/Logger.h"

#include "Utils/TOwnedPtr.h"

namespace {

// Indexed by LogCategory, so the order must follow that enum. The names also serve as preference
// keys; renaming one orphans the values stored under it.
const char* const kCategoryNames[LOG_CATEGORY_COUNT] = {
    "Miscellaneous", "FloatingPoint", "Unicode",     "RichEdit",   "WindowsOptions", "FontHandling",
    "StartupLog",    "MemoryLogging", "MidiDevices", "ScoreFiles", "OtherLogging",
};

// Must match the number of LoggerSlot values, which are used directly as indexes.
const int kSlotCount = 3;

ErrorHandlingFlags& Flags()
{
    static ErrorHandlingFlags flags;
    return flags;
}

bool g_CategoryEnabled[LOG_CATEGORY_COUNT] = {};

bool IsValidCategory(int category)
{
    return category >= 0 && category < LOG_CATEGORY_COUNT;
}

TOwnedPtr<Logger>* Slots()
{
    static TOwnedPtr<Logger> slots[kSlotCount];
    return slots;
}

TOwnedPtr<Logger>& SlotOf(LoggerSlot slot)
{
    return Slots()[static_cast<int>(slot)];
}

} // namespace

const ErrorHandlingFlags& GetErrorHandlingFlags()
{
    return Flags();
}

void SetErrorHandlingFlags(const ErrorHandlingFlags& flags)
{
    Flags() = flags;
}

const char* GetLogCategoryName(int category)
{
    return IsValidCategory(category) ? kCategoryNames[category] : nullptr;
}

bool IsCategoryEnabled(int category)
{
    return IsValidCategory(category) && g_CategoryEnabled[category];
}

void SetCategoryEnabled(int category, bool enabled)
{
    if (IsValidCategory(category))
        g_CategoryEnabled[category] = enabled;
}

void InstallLogger(LoggerSlot slot, Logger* logger)
{
    SlotOf(slot).Reset(logger); // the same logger again is kept
}

Logger* GetLogger(LoggerSlot slot)
{
    return SlotOf(slot).Get();
}

void ClearLoggers()
{
    for (int i = 0; i < kSlotCount; ++i)
        Slots()[i].Reset(nullptr);
}
