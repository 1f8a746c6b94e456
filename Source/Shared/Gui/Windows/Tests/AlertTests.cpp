// The alert behind the window questions and the foundation's alerts: answers, keys,
// shortcuts, its layout and plain-text painting, and the presenter during Run.
#include "RecordingApplication.h"
#include "TestSupport/Gui/AlertRecorder.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/MacAlertQWidget.h"
#include "Gui/Windows/QAppIconWidget.h"
#include "Gui/Windows/QNSAlertLabel.h"
#include "Gui/Windows/QtAlertPresenter.h"
#include "TestSupport/Gui/AlertResponder.h"
#include "TestSupport/Gui/PixelHelpers.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using TestSupport::AlertResponder;
using TestSupport::Control;

namespace {

// Members are built in the order declared, so the application exists before the widget and
// outlives it.
class AlertTest : public testing::Test
{
protected:
    // Nothing else here would delete the widget created for the window.
    AlertTest() { m_Window.SetOwnsWidget(true); }

    RecordingApplication m_Application{RecordingApplication::MakeInfo(false)};
    GuiWindow m_Window{GuiWidgetHandle(new QWidget())};
    AlertResponder m_Responder;
};

// The width of the ink a label paints, by pixel.
int InkWidth(const QString& text)
{
    QNSAlertLabel label(text, false, nullptr);
    // At its preferred size the label shows the whole text, so the width measured is not cut off.
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage();
    // The top left pixel serves as the background colour, which makes the result independent of
    // the palette as long as no ink touches that corner.
    return TestSupport::InkBounds(image, image.pixel(0, 0)).width();
}

} // namespace

TEST_F(AlertTest, YesNoCancelAnswers)
{
    struct Case
    {
        const char* button;
        // Used only when button is null.
        int key;
        Qt::KeyboardModifiers modifiers;
        int answer;
    };
    const Case cases[] = {
        {"Yes", 0, Qt::NoModifier, 0},
        {"No", 0, Qt::NoModifier, 1},
        {"Cancel", 0, Qt::NoModifier, 2},
        {nullptr, Qt::Key_Escape, Qt::NoModifier, 2},
        {nullptr, Qt::Key_Return, Qt::NoModifier, 0},
        {nullptr, Qt::Key_Y, Qt::ControlModifier, 0},
        {nullptr, Qt::Key_N, Qt::ControlModifier, 1},
        {nullptr, Qt::Key_C, Qt::ControlModifier, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button ? c.button
                              : QKeySequence(c.key | static_cast<int>(c.modifiers)).toString().toStdString());
        // The answer is prepared before the question, because the question returns only once it
        // has been answered.
        if (c.button != nullptr)
            m_Responder.AnswerWith(c.button);
        else
            m_Responder.AnswerWithKey(c.key, c.modifiers);
        EXPECT_EQ(m_Window.AskYesNoCancel(L"Save the changes?"), c.answer);
    }
    const std::string product = ToQString(GuiApplication::GetProductName()).toStdString();
    // With an empty product name the comparison below would accept an alert without a heading.
    ASSERT_FALSE(product.empty());
    const std::vector<std::string> lines = m_Responder.Lines();
    ASSERT_FALSE(lines.empty());
    // A line reads heading, text and buttons, separated by bars. The cut is made just after the
    // second bar, the one followed by the ampersand of the first button, because the order of the
    // buttons depends on the platform's style.
    EXPECT_EQ(lines.front().substr(0, lines.front().find("|&") + 1), product + "|Save the changes?|");
    EXPECT_EQ(m_Responder.Seen().front().className, "MacAlertQWidget");
}

TEST_F(AlertTest, YesNoWithOwnTextsAndShortcutsFromThem)
{
    // The lambda inspects the alert while it is open; the key press that closes it comes
    // afterwards.
    m_Responder.Answer()
        .Run([](QWidget* alert) {
            QStringList texts;
            for (QPushButton* button : alert->findChildren<QPushButton*>())
                texts << button->text() + "=" + button->shortcut().toString();
            // Sorted so that the order of the buttons does not matter.
            texts.sort();
            EXPECT_EQ(texts.join(",").toStdString(), "&Discard=Ctrl+D,&Save=Ctrl+S");
        })
        .Press(Qt::Key_D, Qt::ControlModifier);
    // Ctrl+D belongs to the second text, the one that means no, hence false.
    EXPECT_FALSE(m_Window.AskYesNo(L"Keep it?", L"&Save", L"&Discard"));
    m_Responder.AnswerWithKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_Window.AskYesNo(L"Keep it?", L"&Save", L"&Discard"));
    m_Responder.AnswerWithKey(Qt::Key_Escape);
    // Without a Cancel button, Escape counts as no.
    EXPECT_FALSE(m_Window.AskYesNo(L"Keep it?"));
    m_Responder.AnswerWith("OK");
    m_Window.ShowMessage(L"Done.");
    // Cutting at the first bar drops the heading, so just the text and the single button are
    // compared.
    EXPECT_EQ(m_Responder.Lines().back().substr(m_Responder.Lines().back().find('|')), "|Done.|OK");
}

// Both texts lead to Ctrl+K. Which button comes first is up to the button box, so the test reads
// the order from the open alert instead of assuming it.
TEST_F(AlertTest, ButtonsWithTheSameFirstLetterShareTheShortcutAndTheFirstIsClicked)
{
    QString first;
    m_Responder.Answer()
        .Run([&](QWidget* alert) {
            auto* box = alert->findChild<QDialogButtonBox*>();
            first = box->buttons().front()->text();
        })
        .Press(Qt::Key_K, Qt::ControlModifier);
    const bool yes = m_Window.AskYesNo(L"Which?", L"Keep", L"Kill");
    // The answer is yes exactly when "Keep" stands first; if "Kill" does, the same key must give
    // no.
    EXPECT_EQ(yes, first == "Keep") << first.toStdString();
}

TEST(MacAlert, ShortcutsFromTheFirstLetterOrDigit)
{
    struct Case
    {
        const char* text;
        const char* shortcut;
    };
    // Blanks and punctuation are skipped up to the first letter or digit, so "...9 lives" gives
    // Ctrl+9. Texts without either give an empty shortcut, and a letter outside ASCII is as good
    // as any other.
    const Case cases[] = {
        {"&Yes", "Ctrl+Y"}, {"&s", "Ctrl+S"}, {"  no", "Ctrl+N"}, {"...9 lives", "Ctrl+9"},
        {"!?", ""},         {"", ""},         {"&&&", ""},        {"über", "Ctrl+Ü"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MacAlertQWidget::MakeShortcut(QString::fromUtf8(c.text)).toString(), QString::fromUtf8(c.shortcut));
    }
}

TEST(MacAlert, KeepsItsWidthAndGrowsWithItsMessage)
{
    MacAlertQWidget shortAlert("Heading", "Short.", QDialogButtonBox::Ok, nullptr);
    const QString longText = QString("A message long enough to wrap across several lines. ").repeated(8);
    MacAlertQWidget longAlert("Heading", longText, QDialogButtonBox::Ok, nullptr);
    // One word of 10000 letters offers no blank to wrap at, so it has to be broken inside the
    // word; otherwise it would widen the alert.
    MacAlertQWidget hugeAlert("", QString(10000, QChar('x')), QDialogButtonBox::Ok, nullptr);
    for (MacAlertQWidget* alert : {&shortAlert, &longAlert, &hugeAlert})
    {
        // Lays the alert out without showing it.
        alert->adjustSize();
        EXPECT_EQ(alert->width(), MacAlertQWidget::kWidth);
    }
    EXPECT_GT(longAlert.height(), shortAlert.height());
    EXPECT_GT(hugeAlert.height(), longAlert.height());

    // This hint turns off the default title-bar buttons, so that only those asked for by name
    // could appear.
    EXPECT_TRUE(shortAlert.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(shortAlert.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(shortAlert.windowModality(), Qt::ApplicationModal);
    auto* icon = shortAlert.findChild<QAppIconWidget*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetPixmap().size(), QSize(64, 64));
    for (QPushButton* button : shortAlert.findChildren<QPushButton*>())
        EXPECT_GE(button->minimumWidth(), MacAlertQWidget::kMinimumButtonWidth);
}

TEST(MacAlert, ANewlineStartsALineAndTheTitleIsTheApplicationsName)
{
    // The two texts differ just in the newline that replaces a blank, so the extra height can come
    // from nothing else.
    const QNSAlertLabel oneLine("First line, second line", false, nullptr);
    const QNSAlertLabel twoLines("First line,\nsecond line", false, nullptr);
    EXPECT_GT(twoLines.sizeHint().height(), oneLine.sizeHint().height());
    // Split in two, the widest line is about half of the whole text.
    EXPECT_LT(InkWidth("First line,\nsecond line"), InkWidth("First line, second line"));
    EXPECT_EQ(twoLines.GetText(), "First line,\nsecond line");

    // Set before the alert is made, so that the title can take it up.
    QCoreApplication::setApplicationName("Named Program");
    const MacAlertQWidget alert("Heading", "Text", QDialogButtonBox::Ok, nullptr);
    EXPECT_EQ(alert.windowTitle(), "Named Program");
}

TEST(MacAlert, MarkupIsPaintedAsItsCharacters)
{
    // Read as markup, both labels would paint the same four letters. As characters it is 11
    // against 4, and the factor 2 leaves room for the differing widths of letters.
    EXPECT_GT(InkWidth("<b>bold</b>"), InkWidth("bold") * 2);
    // Decoded entities would make both widths equal; painted as they stand, nine characters are
    // wider than three.
    EXPECT_GT(InkWidth("&lt;x&gt;"), InkWidth("<x>"));
}

// Unlike the fixture's tests, this one creates no RecordingApplication, so nothing stands before
// the first bar of the line. The tags in the message must come through unchanged.
TEST(MacAlert, WithoutApplicationTheHeadingIsEmpty)
{
    GuiWindow window(GuiWidgetHandle(new QWidget()));
    window.SetOwnsWidget(true);
    AlertResponder responder;
    responder.AnswerWith("OK");
    window.ShowMessage(L"<i>From the server</i>");
    EXPECT_EQ(responder.Lines(), std::vector<std::string>{"|<i>From the server</i>|OK"});
}

TEST(AlertPresenter, ShowsTheAlertOnTheGuiThreadAndPassesOtherThreadsOn)
{
    // Installed first, so it is the presenter that the one under test displaces, hands foreign
    // threads' alerts to and finally restores.
    TestSupport::AlertRecorder earlier;
    AlertResponder responder;
    {
        QtAlertPresenter presenter;
        responder.AnswerWith("OK");
        Platform::GetAlertPresenter().ShowMessage("Title", "On the GUI thread");
        responder.AnswerWith("Debug");
        EXPECT_EQ(Platform::GetAlertPresenter().AskAssertion("Check", "x > 0"), Platform::AssertionAnswer::DEBUG);
        responder.AnswerWithKey(Qt::Key_Escape);
        EXPECT_EQ(Platform::GetAlertPresenter().AskAssertion("Check", "x > 0"), Platform::AssertionAnswer::CONTINUE);
        // The join blocks the GUI thread, so an alert that waited for this thread would hang the
        // test. Passing it to the earlier presenter lets the worker finish.
        std::thread([] { Platform::GetAlertPresenter().ShowMessage("Worker", "From a thread"); }).join();
    }
    // The inner block has ended, and with it the presenter, so the earlier one must be back.
    EXPECT_EQ(&Platform::GetAlertPresenter(), &earlier);
    EXPECT_EQ(earlier.Shown(), std::vector<std::string>{"Worker|From a thread"});
    // The worker's alert is absent here, and Escape has answered the last one as Continue.
    EXPECT_EQ(responder.Lines(),
              (std::vector<std::string>{"Title|On the GUI thread|OK", "Check|x > 0|Suppress,Debug,Continue",
                                        "Check|x > 0|Suppress,Debug,Continue"}));
}

TEST(AlertPresenter, RunShowsTheFoundationsAlertsInTheAlert)
{
    TestSupport::AlertRecorder earlier;
    AlertResponder responder;
    responder.AnswerWith("OK");
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    application.SetOnInit([&] {
        // The timer fires only once the event loop is running, so the alert appears during Run and
        // not inside OnInit.
        QTimer::singleShot(0, [&] {
            Platform::GetAlertPresenter().ShowMessage("Running", "Shown by the application");
            // Reached after the alert has been answered, since ShowMessage returns only then.
            application.Quit();
        });
        return true;
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(responder.Lines(), std::vector<std::string>{"Running|Shown by the application|OK"});
    EXPECT_TRUE(earlier.Shown().empty());
    // The application object still exists at this point, so it is the end of Run that puts the
    // earlier presenter back, not the destructor.
    EXPECT_EQ(&Platform::GetAlertPresenter(), &earlier);
}
