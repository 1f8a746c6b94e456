// Forms of the tests' own resources (a .qrc compiled into the test, alias = the form id)
// loaded as the form loader loads a program's forms, into a window that owns the form:
// the form goes with the window.
#pragma once

#include "Gui/Windows/FormLoader.h"
#include "Gui/Windows/GuiWindow.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

namespace TestSupport {

// Loads the form into the window and makes the window own it. False when the form did
// not load (the window then has no widget).
inline bool LoadTestForm(GuiWindow& window, const wchar_t* name)
{
    const bool loaded = LoadForm(&window, name, nullptr) != nullptr;
    window.SetOwnsWidget(true);
    return loaded;
}

// A new window of that class, made from the arguments, over the form; without the form
// when it did not load.
template <typename Window = GuiWindow, typename... Arguments>
std::unique_ptr<Window> LoadTestForm(const wchar_t* name, Arguments&&... arguments)
{
    auto window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
    LoadTestForm(*window, name);
    return window;
}

// The form's widget of that class and object name; null when there is none.
template <typename T>
T* FindInForm(GuiWindow& window, const char* objectName)
{
    QWidget* top = window.GetWidget().Get();
    return top == nullptr ? nullptr : top->findChild<T*>(QString::fromLatin1(objectName));
}

// The form's control of that class with the control id; null when there is none.
template <typename T>
T* ControlInForm(GuiWindow& window, int id)
{
    return qobject_cast<T*>(window.GetControlWidget(id).Get());
}

} // namespace TestSupport
