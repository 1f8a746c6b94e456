#include "FuzzEntries.h"

#include "TestSupport/TempEnv.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace FuzzEntries {

void Fail(const char* target, const char* message)
{
    std::fprintf(stderr, "fuzz %s: %s\n", target, message);
    std::abort();
}

void PrepareEnvironment()
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("TZ", "UTC", 1);
    ::unsetenv("QV_HOST");
    // Kept for the life of the process; removed when it exits normally.
    static TestSupport::TempEnv environment;
}

} // namespace FuzzEntries
