#pragma once

// Where the system keeps folders for a purpose, on Linux: the XDG variables with their
// usual defaults, a private temporary folder and the running executable.
// Paths are UTF-8, without a trailing "/"; nothing here creates a folder unless it says so.

#include <string>

namespace Platform {

// $HOME, else the password database's home, else "/".
std::string GetHomeFolder();

// $XDG_DESKTOP_DIR, else $HOME/Desktop.
std::string GetDesktopFolder();
// $XDG_DOCUMENTS_DIR, else $HOME/Documents.
std::string GetDocumentsFolder();
// The user's application data: ${XDG_DATA_HOME:-$HOME/.local/share}.
std::string GetUserDataFolder();
// The machine's application data: the first folder of $XDG_DATA_DIRS, else /usr/local/share.
std::string GetLocalDataFolder();
// Fonts: the user's ${XDG_DATA_HOME:-$HOME/.local/share}/fonts, the machine's
// <local data>/fonts.
std::string GetUserFontsFolder();
std::string GetLocalFontsFolder();
// Where desktop applications are listed: /usr/share/applications.
std::string GetApplicationsFolder();

// The user's private temporary folder: "qv-<uid>" under $TMPDIR (else /tmp), created
// with mode 0700 when missing. An existing one is used only when it is a real directory
// (not a link) owned by this user; its mode is then narrowed to 0700. Empty when no
// such folder can be had.
std::string GetPrivateTemporaryFolder();

// The running program's file from /proc/self/exe; empty when unknown.
std::string GetExecutablePath();

} // namespace Platform
