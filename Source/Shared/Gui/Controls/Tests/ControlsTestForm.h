// The controls' test form 2000 (ControlsTestResources.qrc): check box 2001 (tristate),
// push button 2002, slider 2003, label 2004, on a 320 x 240 page, loaded into a
// recording window that owns it, with the controls layer registered.
#pragma once

#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/FormLoader.h"
#include "Gui/Windows/Tests/RecordingWindow.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace ControlsTests {

enum
{
    kCheckBoxId = 2001,
    kButtonId = 2002,
    kSliderId = 2003,
    kLabelId = 2004,
};

class ControlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        m_Page = std::make_unique<WindowsTests::RecordingWindow>(m_Log);
        ASSERT_NE(LoadForm(m_Page.get(), L"2000", nullptr), nullptr);
        m_Page->SetOwnsWidget(true);
    }

    template <typename T>
    T* Find(int id)
    {
        return qobject_cast<T*>(m_Page->GetControlWidget(id).Get());
    }

    WindowsTests::EventLog m_Log;
    std::unique_ptr<WindowsTests::RecordingWindow> m_Page;
};

} // namespace ControlsTests
