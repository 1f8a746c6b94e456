// The main of every test binary. CTest runs each test case in its own process,
// so each case starts in a fresh temporary environment with the C.UTF-8 locale.
#include "TestSupport/TempEnv.h"
#include "TestSupport/TestProcess.h"

#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv)
{
    TestSupport::SetUpTestProcess(&argc, argv);
    auto env = std::make_unique<TestSupport::TempEnv>();
    int result = RUN_ALL_TESTS();
    env.reset();
    return result;
}
