// Forms: Designer form files compiled into the program's Qt resources. A form is the
// resource ":/" followed by its name; a form with a numeric resource id is named by
// the decimal id ("941"). Loading makes the framework's widget classes (KelQUiLoader),
// replaces "%app" in the form's texts by the application name and hands the top
// widget to its framework window.
#pragma once

#include "Utils/KelString.h"

class GuiWindow;
class QObject;
class QWidget;

// Loads the form and makes its top widget the window's widget (GuiWindow::SetWidget),
// with the parent window's widget as its Qt parent. The name is used as it is when it
// starts with ":/", else ":/" is put before it. A missing resource gives null and
// changes nothing (an installed hook stays for the next form). A form that cannot be
// read gives null, sets no widget on the window and writes the loader's error to
// standard error. After every load that opened its resource the hook is forgotten.
// Null window: null, nothing loaded.
QWidget* LoadForm(GuiWindow* window, const Kel::String& name, GuiWindow* parent);

// The size hint of the form ":/" + name, made without parent, hook or text
// replacement and deleted again; 0 x 0 when it cannot be loaded. Either pointer may be null.
void GetFormSizeHint(const Kel::String& name, int* width, int* height);

// Replaces "%app" by the application name in the text of the object and of every
// object below it. Only texts that hold "%app" are written back: writing any other
// text would reset values that are shown as text (a double spin box with a prefix).
void ReplaceAppNameInTexts(QObject* object);
