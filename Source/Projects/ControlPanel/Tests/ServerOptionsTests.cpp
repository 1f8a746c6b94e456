// The server-options page's texts and the new-port dialog, run modally and answered by
// the dialog responder.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/NewPortDialog.h"
#include "Projects/ControlPanel/QVServerOptionsTexts.h"
#include "TestSupport/Gui/DialogResponder.h"
#include "TestSupport/Gui/GuiTestEnvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using TestSupport::Control;
using TestSupport::DialogResponder;

namespace {

// Checks table-driven text conversions and one modal dialog against the same port rule: a text is
// a port only when it reads as 1 to 65535. The conversion tests call static functions and compare
// each row's result. The dialog tests queue their steps on the fixture's responder first, because
// DoModal returns only once the dialog has closed, and then read its result and the port it holds.
const QString kPortField = QStringLiteral("IDC_NEW_PORT_EDIT");

class ServerOptionsTest : public testing::Test
{
protected:
    ServerOptionsTest()
    {
        // Members are built before this body runs, so the GuiApplication already exists when the
        // controls and modules are registered.
        RegisterGuiControls();
        InstallControlPanelModules();
    }

    static bool OkEnabled(QWidget* modal) { return Control::Text("OK").FindIn(modal)->isEnabled(); }

    GuiApplication m_Application{GuiApplicationInfo(L"Vorn", L"Panel", L"Quorvis Control Panel", L"", L"Preferences",
                                                    L"org.example.ServerOptionsTest", L""),
                                 0, nullptr};
    // Declared after the application, so it is built later and destroyed earlier.
    DialogResponder m_Responder;
};

} // namespace

TEST_F(ServerOptionsTest, TimeoutReadsInMinutesAndHalves)
{
    // Readouts round down to half minutes: 89 s holds two whole halves and reads "1 minute", while
    // 95 s holds three and reads "1.5 minutes". A negative time reads as zero.
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {
        {60, "1 minute"},   {89, "1 minute"},    {90, "1.5 minutes"}, {95, "1.5 minutes"},
        {180, "3 minutes"}, {600, "10 minutes"}, {-1, "0 minutes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ToQString(QVServerOptionsTexts::TimeoutReadout(c.seconds)), c.text);
    }
}

// The question that compares two time-outs never reads two of them alike.
TEST_F(ServerOptionsTest, TimeoutsComparedReadExactly)
{
    // Seconds are kept here, since 192 and 200 would both round down to "3 minutes" in the readout
    // above. A part that is zero is left out, as in 180 and 45.
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {
        {200, "3 minutes 20 seconds"},
        {192, "3 minutes 12 seconds"},
        {180, "3 minutes"},
        {61, "1 minute 1 second"},
        {45, "45 seconds"},
        {600, "10 minutes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ToQString(QVServerOptionsTexts::ValueText(QVServerOptionsTexts::kTimeout, c.seconds)), c.text);
    }
}

TEST_F(ServerOptionsTest, AddressMovesToTheNewPort)
{
    // Everything from the first colon on is replaced, so "host:1:2" becomes "host:4100". Without a
    // colon the port is appended, even to an empty address.
    const struct
    {
        const wchar_t* address;
        const char* moved;
    } cases[] = {
        {L"127.0.0.1:7312", "127.0.0.1:4100"},
        {L"127.0.0.1", "127.0.0.1:4100"},
        {L"host:1:2", "host:4100"},
        {L"", ":4100"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(ToQString(c.address).toStdString());
        EXPECT_EQ(ToQString(QVServerOptionsTexts::AddressWithPort(c.address, 4100)), c.moved);
    }
}

TEST_F(ServerOptionsTest, PortTextsOutsideOneTo65535ReadAsZero)
{
    // Zero stands for "no port". Signs, blanks and trailing letters spoil the whole text, but
    // leading zeros do not. The last row exceeds a signed 64-bit integer and must not wrap into a
    // port.
    const struct
    {
        const wchar_t* text;
        int port;
    } cases[] = {
        {L"", 0},      {L"0", 0},  {L"12a", 0}, {L"7312", 7312}, {L"65535", 65535},
        {L"65536", 0}, {L"-1", 0}, {L" 80", 0}, {L"00080", 80},  {L"12345678901234567890", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(ToQString(c.text).toStdString());
        EXPECT_EQ(NewPortDialog::PortFromText(c.text), c.port);
    }
}

TEST_F(ServerOptionsTest, NewPortDialogEnablesOkOnlyForAPort)
{
    NewPortDialog dialog(nullptr, 7312);
    m_Responder.Answer()
        .Run([](QWidget* modal) {
            QLineEdit* field = modal->findChild<QLineEdit*>(kPortField);
            EXPECT_EQ(field->text(), "7312");
            // The field has the focus on opening, so a user can type at once.
            EXPECT_EQ(modal->focusWidget(), field);
            EXPECT_TRUE(OkEnabled(modal));
            modal->grab().save(QString::fromStdString(
                TestSupport::GetArtifactPath("screenshots", "ControlPanel-new-port-dialog.png")));
        })
        .Type(Control::Name(kPortField), "70000")
        .Run([](QWidget* modal) { EXPECT_FALSE(OkEnabled(modal)); })
        // Return while OK is disabled keeps the dialog open.
        .Press(Qt::Key_Return)
        .Type(Control::Name(kPortField), "12a")
        .Run([](QWidget* modal) { EXPECT_FALSE(OkEnabled(modal)); })
        .Type(Control::Name(kPortField), "4100")
        .Run([](QWidget* modal) { EXPECT_TRUE(OkEnabled(modal)); })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    // The last text typed counts, not the 7312 the dialog opened with.
    EXPECT_EQ(dialog.GetPort(), 4100);
}

TEST_F(ServerOptionsTest, NewPortDialogCancelKeepsThePortAndAFailedReadOpensDisabled)
{
    NewPortDialog dialog(nullptr, -1);
    m_Responder.Answer()
        .Run([](QWidget* modal) {
            // The -1 is shown as it is; it is no port, so OK starts disabled.
            EXPECT_EQ(modal->findChild<QLineEdit*>(kPortField)->text(), "-1");
            EXPECT_FALSE(OkEnabled(modal));
        })
        .Type(Control::Name(kPortField), "4100")
        .Click(Control::Text("Cancel"));
    EXPECT_FALSE(dialog.DoModal());
    // A valid 4100 was typed before Cancel, so the unchanged -1 shows that Cancel discards the
    // entry.
    EXPECT_EQ(dialog.GetPort(), -1);
}
