#pragma once

// The process environment of the GUI tests, set before Qt starts.

#include <string>

namespace TestSupport {

// QT_QPA_PLATFORM becomes "offscreen" unless the caller set one; FONTCONFIG_FILE always
// points at the test fontconfig file (only the DejaVu and Liberation fonts).
void SetUpGuiTestEnvironment();

// The test fontconfig file, made when the build is configured.
const char* GetTestFontConfigFile();

// <build folder>/<folder>/<file>, with the folder created: where tests leave images
// for people to look at (they outlive the temporary environment).
std::string GetArtifactPath(const std::string& folder, const std::string& file);

} // namespace TestSupport
