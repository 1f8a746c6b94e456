// The test forms (TestForms.qrc): 9941 a dialog of controls with ids, 9942 a malformed
// form, 9943 a page holding one 240 x 120 frame; the dialogs' forms: 9950 (also named
// "NamedDialog") a resizable 320 x 200 dialog with a masked field, a Help button and
// two OK/Cancel button boxes, 9951 a fixed-size dialog, 9952 a plain widget with an OK
// box, 9953 and 9954 pages of 400 x 300 and 350 x 320 with one button (id 21).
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
