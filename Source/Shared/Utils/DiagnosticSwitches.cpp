#include "Utils/DiagnosticSwitches.h"

#include "Utils/Logger.h"

#include <memory>

namespace {

const char* const kCategoryNames[LOG_CATEGORY_COUNT] = {
    "Miscellaneous", "FloatingPoint", "Unicode",       "RichEdit",   "WindowsOptions", "FontHandling",
    "StartupLog",    "MemoryLogging", "MidiDevices",   "ScoreFiles", "OtherLogging",
};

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

std::unique_ptr<Logger>* Slots()
{
    static std::unique_ptr<Logger> slots[kSlotCount];
    return slots;
}

std::unique_ptr<Logger>& SlotOf(LoggerSlot slot)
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
    std::unique_ptr<Logger>& held = SlotOf(slot);
    if (held.get() != logger)
        held.reset(logger);
}

Logger* GetLogger(LoggerSlot slot)
{
    return SlotOf(slot).get();
}

void ClearLoggers()
{
    for (int i = 0; i < kSlotCount; ++i)
        Slots()[i].reset();
}
