// The text form of a window rectangle: "[(left,top)-(right,bottom)]", decimal, without
// padding or spaces, for example "[(10,20)-(110,220)]".
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"

Kel::String FormatRectText(const GuiRect& rect);
// Reads the text position by position: two characters skipped, left, one skipped, top,
// three skipped, right, one skipped, bottom. Whatever stands at a skipped position is
// consumed. From the first number that cannot be read (no digits, or beyond int) that
// value and all later ones are 0.
GuiRect ParseRectText(const Kel::String& text);
