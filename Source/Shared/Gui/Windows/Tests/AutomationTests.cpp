/*
 * Feeds text and hot keys into Qt widgets through the interface an EventWindow hands out, and
 * compares what arrives with what was sent. One widget shows the result as edited text, another
 * logs each key event as a short string. The hot keys for the cases come from simulated Qt key
 * presses caught by a window, so input and output pass through the same key mapping. The interface
 * is made by a process-wide factory, which one test removes for its own duration.
 */
#include "TestSupport/Gui/RecordingWindow.h"

#include "Gui/Windows/GuiControlTest.h"
#include "TestSupport/Gui/QtControlTestInterface.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::EventLog;
using TestSupport::RecordingWindow;

namespace {

// What a widget was sent, as Qt keys and modifiers.
class KeyRecorder : public QWidget
{
public:
    std::vector<std::string> m_Keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { Record("press", event); }
    void keyReleaseEvent(QKeyEvent* event) override { Record("release", event); }

private:
    // Builds lines such as "press A ctrl". The modifiers are those carried by the event itself, so
    // a key that is a modifier can show up with or without its own flag.
    void Record(const char* what, QKeyEvent* event)
    {
        QString name = QKeySequence(event->key()).toString();
        // The two modifier keys get fixed names, so the expected lines do not depend on how
        // QKeySequence spells a lone modifier.
        if (event->key() == Qt::Key_Control)
            name = QStringLiteral("Ctrl");
        else if (event->key() == Qt::Key_Meta)
            name = QStringLiteral("Meta");
        m_Keys.push_back(std::string(what) + " " + name.toStdString() +
                         (event->modifiers().testFlag(Qt::ControlModifier) ? " ctrl" : "") +
                         (event->modifiers().testFlag(Qt::MetaModifier) ? " meta" : ""));
    }
};

// The hot key a real key press makes.
HotKeyCode HotKeyOf(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    struct Catcher : EventWindow
    {
        using EventWindow::EventWindow;
        bool OnKeyDown(HotKeyCode code, int, IKeyboardEventReceiver*, bool) override
        {
            // Each call overwrites the last, so a modifier reported ahead of the key does not end
            // up as the result.
            m_Key = code;
            return true;
        }
        HotKeyCode m_Key;
    };
    QWidget widget;
    Catcher catcher{GuiWidgetHandle(&widget)};
    // QTest delivers the event before it returns, so the code is stored by the time it is read
    // below.
    QTest::keyPress(&widget, key, modifiers);
    QTest::keyRelease(&widget, key, modifiers);
    return catcher.m_Key;
}

} // namespace

TEST(Automation, TypesTextIntoALineEdit)
{
    QLineEdit edit;
    EventWindow window{GuiWidgetHandle(&edit)};
    GuiControlTest* test = window.GetTestInterface();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(window.GetTestInterface(), test) << "made once";
    test->TypeText(L"Hi 42!");
    EXPECT_EQ(edit.text(), QStringLiteral("Hi 42!"));
    test->TypeText(Kel::String());
    EXPECT_EQ(edit.text(), QStringLiteral("Hi 42!")) << "an empty text types nothing";
    // Neither U+20AC nor U+0001 leaves a character in the edit, so a, b and c join up behind the
    // earlier text.
    test->TypeText(L"a\u20acb\u0001c");
    EXPECT_EQ(edit.text(), QStringLiteral("Hi 42!abc")) << "characters without a test key go out as key 0";
}

TEST(Automation, KeysWithTheirQtKeys)
{
    // For command+A the modifier goes down first and comes up last. Its press already carries the
    // ctrl flag, while its release no longer does.
    struct Case
    {
        const char* trace;
        HotKeyCode key;
        std::vector<std::string> expected;
    } cases[] = {
        {"an empty hot key presses space", HotKeyCode(), {"press Space", "release Space"}},
        {"Left goes out as Left, not '%'", HotKeyOf(Qt::Key_Left, Qt::NoModifier), {"press Left", "release Left"}},
        {"command+A with Ctrl",
         HotKeyOf(Qt::Key_A, Qt::ControlModifier),
         {"press Ctrl ctrl", "press A ctrl", "release A ctrl", "release Ctrl"}},
        {"control+7 with Meta",
         HotKeyOf(Qt::Key_7, Qt::MetaModifier),
         {"press Meta meta", "press 7 meta", "release 7 meta", "release Meta"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        KeyRecorder widget;
        EventWindow window{GuiWidgetHandle(&widget)};
        window.GetTestInterface()->SendKeyDown(c.key);
        window.GetTestInterface()->SendKeyUp(c.key);
        EXPECT_EQ(widget.m_Keys, c.expected);
    }
}

TEST(Automation, NothingOnceTheWidgetIsGone)
{
    auto* edit = new QLineEdit();
    EventWindow window{GuiWidgetHandle(edit)};
    // Fetched while the widget exists, because the pointer has to stay usable after the widget is
    // deleted.
    GuiControlTest* test = window.GetTestInterface();
    delete edit;
    test->TypeText(L"lost");
    test->SendKeyDown(HotKeyCode());
    test->SendKeyUp(HotKeyCode());

    EventWindow bare;
    EXPECT_EQ(bare.GetTestInterface(), nullptr) << "none without widget";
}

TEST(Automation, WithoutARegisteredFactoryTheInterfaceDoesNothing)
{
    // The shipped programs register none; the test main's is put back afterwards.
    struct Unregistered
    {
        // Declared before the widget and the window, so the destructor puts the factory back after
        // both are gone, even when the ASSERT below leaves the test early.
        Unregistered() { SetGuiControlTestFactory(nullptr); }
        ~Unregistered() { TestSupport::InstallQtControlTestInterface(); }
    } unregistered;
    KeyRecorder widget;
    EventWindow window{GuiWidgetHandle(&widget)};
    GuiControlTest* test = window.GetTestInterface();
    ASSERT_NE(test, nullptr);
    test->TypeText(L"ab");
    test->SendKeyDown(HotKeyCode());
    test->SendKeyUp(HotKeyCode());
    EXPECT_TRUE(widget.m_Keys.empty());
}
