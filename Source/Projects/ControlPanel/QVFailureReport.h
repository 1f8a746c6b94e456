// How the panel tells a person that something failed: the string table's sentence as
// it stands, then on lines of their own the error's code with its meaning and its
// reasons (the installed translator's text), in an alert over the window and on
// standard error. GUI thread only.
#pragma once

#include "Utils/KelString.h"

class Error;
class GuiWindow;

// The sentence of the string id, a new line, then the installed translator's text of
// the error. A sentence id of 0 gives the translator's text alone.
Kel::String DescribeFailure(int sentenceId, const Error& error);

// Writes the text to standard error, control characters written out as the command
// line writes them (line ends kept), then shows it in an alert over the window (none
// when the window is null).
void ShowFailure(GuiWindow* parent, const Kel::String& text);
