// The controls' test form 2000 (ControlsTestResources.qrc): check box 2001 (tristate),
// push button 2002, slider 2003, label 2004, on a 320 x 240 page, loaded into a
// recording window that owns it, with the controls layer registered.
#pragma once

#include "Gui/Controls/GuiControlsModule.h"
#include "TestSupport/Gui/RecordingWindow.h"
#include "TestSupport/Gui/TestForm.h"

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
        m_Page = std::make_unique<TestSupport::RecordingWindow>(m_Log);
        ASSERT_TRUE(TestSupport::LoadTestForm(*m_Page, L"2000"));
    }

    template <typename T>
    T* Find(int id)
    {
        return TestSupport::ControlInForm<T>(*m_Page, id);
    }

    TestSupport::EventLog m_Log;
    std::unique_ptr<TestSupport::RecordingWindow> m_Page;
};

} // namespace ControlsTests
