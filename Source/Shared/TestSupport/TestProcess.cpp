/*
 * Fixes the process's locale, time zone and server variable before GoogleTest takes its options
 * from the command line.
 */
#include "TestSupport/TestProcess.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace TestSupport {

void SetUpTestProcess(int* argc, char** argv)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("TZ", "UTC", 1);
    ::unsetenv("QV_HOST");
    testing::InitGoogleTest(argc, argv);
}

} // namespace TestSupport
