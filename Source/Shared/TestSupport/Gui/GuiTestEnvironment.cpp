/*
 * Puts the build's configured paths into the environment and into the paths of test output.
 */
#include "TestSupport/Gui/GuiTestEnvironment.h"

#include <cstdlib>
#include <sys/stat.h>

namespace TestSupport {

void SetUpGuiTestEnvironment()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("FONTCONFIG_FILE", QV_TEST_FONTCONFIG_FILE, 1);
}

const char* GetTestFontConfigFile()
{
    return QV_TEST_FONTCONFIG_FILE;
}

std::string GetArtifactPath(const std::string& folder, const std::string& file)
{
    // Only the last level is created, and an existing folder is fine because mkdir's result is
    // ignored.
    const std::string path = std::string(QV_TEST_ARTIFACT_ROOT) + "/" + folder;
    ::mkdir(path.c_str(), 0755);
    return path + "/" + file;
}

} // namespace TestSupport
