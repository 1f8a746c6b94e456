#pragma once

#include "Utils/KelString.h"

// Alerts without a window of the program, shown through the installed presenter
// (Platform/PlatformAlert.h): standard error by default, which never blocks.

// A plain alert titled "Message"; nothing when the text holds a character UTF-8 cannot carry.
void ShowMessageBox(const Kel::String& text);
// The alert "Assertion Failed" with "Suppress", "Debug" and "Continue": true for "Suppress";
// "Debug" breaks into an attached debugger and gives false. Not UTF-8: nothing shown, false.
bool ShowAssertionDialog(const char* utf8Text);
