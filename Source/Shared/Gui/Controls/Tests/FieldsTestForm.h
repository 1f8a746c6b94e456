// The fields' test form 2100 (FieldsTestResources.qrc) on a 380 x 300 page, loaded into
// an event window that owns it, with the windowing module and the controls layer registered; and callbacks that
// write what they hear as lines of text.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/EventWindow.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "TestSupport/Gui/TestForm.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace FieldsTests {

enum
{
    kNameEditId = 2101,         // QLineEdit "abcdef"
    kNotesEditId = 2102,        // QPlainTextEdit
    kCaptionId = 2103,          // QLabel
    kPercentEditId = 2104,      // KelMask "Integral 0,100"
    kWrappedEditId = 2105,      // KelMask "integral 0,100"
    kRangeOnlyEditId = 2106,    // KelMask "0,50"
    kKindAndRangeEditId = 2107, // KelMask "integral 0,50"
    kMeaninglessEditId = 2108,  // KelMask "nonsense 1,2,3"
    kChoiceBoxId = 2110,        // QComboBox
    kEntryBoxId = 2111,         // QComboBox, editable
    kServerListId = 2120,       // QListWidget
    kCountSpinId = 2130,        // QSpinBox
    kFactorSpinId = 2131,       // QDoubleSpinBox
    kShortcutEditId = 2140,     // KelHotKeyLineEditQWidget
};

using Log = std::vector<std::string>;

struct RecordingEditCallback : EditControlCallback
{
    Log log;
    void OnTextChanged(EditControl*) override { log.push_back("text"); }
    void OnReturnPressed(EditControl*) override { log.push_back("return"); }
};

// The page: an event window that is also its fields' edit callback, as dialogs are.
class FieldsPage : public EventWindow, public RecordingEditCallback
{};

class FieldsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // As the windowed application does: the windowing strings ("None") and the controls.
        RegisterGuiWindowingModule();
        RegisterGuiControls();
        m_Page = std::make_unique<FieldsPage>();
        ASSERT_TRUE(TestSupport::LoadTestForm(*m_Page, L"2100"));
    }

    template <typename T>
    T* Find(int id)
    {
        return TestSupport::ControlInForm<T>(*m_Page, id);
    }

    // Shown and active, so that focus and key input reach its fields.
    void ShowActive()
    {
        QWidget* page = m_Page->GetWidget().Get();
        page->show();
        QApplication::setActiveWindow(page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    }

    std::unique_ptr<FieldsPage> m_Page;
};

} // namespace FieldsTests
