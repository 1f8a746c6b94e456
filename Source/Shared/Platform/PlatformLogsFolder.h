#pragma once

#include <string>

namespace Platform {

// The user's folder for log files: $QV_LOG_DIR when set and not empty, else
// $XDG_STATE_HOME, else $HOME/.local/state. No trailing slash; not created here.
std::string GetUserLogsFolder();

} // namespace Platform
