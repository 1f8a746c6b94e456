// The system's debug-assertion output hook. The desktop platform hands its assertion
// messages to one installed handler; on Linux nothing of the system raises them, so the
// hook only keeps the handler and passes it what ReportDebugAssert is given.
#pragma once

namespace Platform {

// message: a length-prefixed string (first byte the length, then the characters).
typedef void (*DebugAssertOutputHandler)(const char* component, const char* assertion, const unsigned char* message,
                                         const char* file, long line, const void* value);

void InstallDebugAssertOutputHandler(DebugAssertOutputHandler handler);
DebugAssertOutputHandler GetDebugAssertOutputHandler();
// Hands an assertion to the installed handler, if any.
void ReportDebugAssert(const char* component, const char* assertion, const unsigned char* message, const char* file,
                       long line, const void* value);

} // namespace Platform
