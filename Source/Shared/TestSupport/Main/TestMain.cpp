// The main of every test binary. CTest runs each test case in its own process,
// so each case starts in a fresh temporary environment with the C.UTF-8 locale.
#include "TestSupport/TempEnv.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("TZ", "UTC", 1);
    ::unsetenv("QV_HOST");
    testing::InitGoogleTest(&argc, argv);
    auto env = std::make_unique<TestSupport::TempEnv>();
    int result = RUN_ALL_TESTS();
    env.reset();
    return result;
}
