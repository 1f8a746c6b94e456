// The main of the GUI test binaries: offscreen, with the test fonts, each test case in
// a fresh temporary environment, the QApplication made inside it (after the XDG and
// home variables point there) and gone before it is removed. Built a second time with
// QV_GUI_TEST_NO_APPLICATION for the tests that make the application object themselves.
// Every Qt application made in these binaries gets the watcher that hands its modal
// windows to the responders, so a modal window nothing answers fails its test at once,
// and every window's automation interface sends Qt's test keys.
#include "TestSupport/Gui/GuiTestEnvironment.h"
#include "TestSupport/Gui/ModalResponder.h"
#include "TestSupport/Gui/QtControlTestInterface.h"
#include "TestSupport/TempEnv.h"
#include "TestSupport/TestProcess.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

void InstallWatcher()
{
    TestSupport::InstallModalWatcher();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWatcher)

#ifndef QV_GUI_TEST_NO_APPLICATION
#include <QApplication>
#include <QStyleFactory>
#endif

int main(int argc, char** argv)
{
    TestSupport::SetUpTestProcess(&argc, argv);
    TestSupport::SetUpGuiTestEnvironment();
    TestSupport::InstallQtControlTestInterface();
    auto env = std::make_unique<TestSupport::TempEnv>();
    int result = 0;
    {
#ifndef QV_GUI_TEST_NO_APPLICATION
        // Listing the tests (CTest's discovery) needs no display.
        std::unique_ptr<QApplication> application;
        if (!testing::GTEST_FLAG(list_tests))
        {
            application = std::make_unique<QApplication>(argc, argv);
            QApplication::setStyle(QStyleFactory::create("Fusion"));
        }
#endif
        result = RUN_ALL_TESTS();
    }
    env.reset();
    return result;
}
