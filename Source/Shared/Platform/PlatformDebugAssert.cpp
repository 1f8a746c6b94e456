/*
 * Keeps one handler for the whole process in an atomic pointer and forwards reports to it; without
 * a handler a report is dropped.
 */
#include "Platform/PlatformDebugAssert.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<DebugAssertOutputHandler> g_Handler{nullptr};
} // namespace

void InstallDebugAssertOutputHandler(DebugAssertOutputHandler handler)
{
    g_Handler.store(handler);
}

DebugAssertOutputHandler GetDebugAssertOutputHandler()
{
    return g_Handler.load();
}

void ReportDebugAssert(const char* component, const char* assertion, const unsigned char* message, const char* file,
                       long line, const void* value)
{
    // Loaded once, so a handler removed meanwhile cannot turn the call into one through null.
    if (DebugAssertOutputHandler handler = g_Handler.load())
        handler(component, assertion, message, file, line, value);
}

} // namespace Platform
