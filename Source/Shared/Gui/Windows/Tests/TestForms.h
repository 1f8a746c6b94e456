// The test forms (TestForms.qrc): 941 a dialog of controls with ids, 942 a malformed
// form, 943 a page holding one 240 x 120 frame.
#pragma once

#include "Gui/Windows/FormLoader.h"
#include "Gui/Windows/GuiWindow.h"

#include <QWidget>
#include <memory>

namespace WindowsTests {

// A window over the form, owning it: the form goes with the window.
inline std::unique_ptr<GuiWindow> LoadTestForm(const wchar_t* name)
{
    auto window = std::make_unique<GuiWindow>();
    LoadForm(window.get(), name, nullptr);
    window->SetOwnsWidget(true);
    return window;
}

// The form's widget of that class and object name; null when there is none.
template <typename T>
T* FindInForm(GuiWindow& window, const char* objectName)
{
    QWidget* top = window.GetWidget().Get();
    return top == nullptr ? nullptr : top->findChild<T*>(QString::fromLatin1(objectName));
}

} // namespace WindowsTests
