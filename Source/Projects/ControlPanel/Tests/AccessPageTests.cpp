// The access-control page in the running panel: typed octet fields, the row sequence
// against the real server (read back by a second manager), failed sets and reads, and
// the page while nothing answers.
#include "Gui/Controls/TabControl.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVAccessControlPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/FakeManagement.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/ProgramRunner.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/StandardErrorCapture.h"
#include "Utils/Error.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Page = QVAccessControlPropertySheetPage;

// Counted from 0. If the tabs are reordered, the cast in AccessPage's constructor gives null and
// IsValid fails the test at its start.
const int kAccessPageIndex = 2;
// From left to right: the text at index i of SetFields and Type goes into the field at index i
// here.
const int kOctetIds[] = {Page::IDC_IP1_EDIT, Page::IDC_IP2_EDIT, Page::IDC_IP3_EDIT, Page::IDC_IP4_EDIT};
// Every control the page enables and disables, with its name for the messages.
const struct
{
    int id;
    const char* name;
} kPageControls[] = {
    {Page::IDC_ACCESS_CONTROL_TABLE, "table"},
    {Page::IDC_IP1_EDIT, "ip1"},
    {Page::IDC_IP2_EDIT, "ip2"},
    {Page::IDC_IP3_EDIT, "ip3"},
    {Page::IDC_IP4_EDIT, "ip4"},
    {Page::IDC_DOT1_STATIC_2, "dot1"},
    {Page::IDC_DOT2_STATIC_3, "dot2"},
    {Page::IDC_DOT3_STATIC_4, "dot3"},
    {Page::IDC_CLIENT_STATIC_2, "client"},
    {Page::IDC_MANAGER_STATIC_2, "manager"},
    {Page::IDC_REFRESH_ACCESS_BUTTON, "refresh"},
    {Page::IDC_RESTORE_BUTTON, "restore"},
    {Page::IDC_DELETE_ITEM_BUTTON, "delete"},
    {Page::IDC_ALLOW_CLIENT_BUTTON, "allowC"},
    {Page::IDC_BLOCK_CLIENT_BUTTON, "blockC"},
    {Page::IDC_ALLOW_MANAGER_BUTTON, "allowM"},
    {Page::IDC_BLOCK_MANAGER_BUTTON, "blockM"},
    {Page::IDC_APPLY_ACCESS_CONTROL_BUTTON, "apply"},
};

std::string Join(const std::vector<std::wstring>& list)
{
    std::string out;
    for (const std::wstring& pattern : list)
        out += (out.empty() ? "" : ",") + QString::fromStdWString(pattern).toStdString();
    return "[" + out + "]";
}

// The four lists a second manager reads: allowed and blocked clients, then managers.
std::string ServerLists(uint16_t port)
{
    // A client of its own, apart from the panel's: the result is what the server holds, not what
    // the page believes it wrote.
    QuorvisManagerClient client(QVServerAddress("127.0.0.1", port));
    std::string out;
    for (bool manager : {false, true})
        for (bool blocked : {false, true})
        {
            std::vector<std::wstring> list;
            // A failed read fails the test but does not end the loop, so the text returned has
            // four pairs of brackets in any case.
            EXPECT_FALSE(client.ReadAccessList(manager, blocked, list).IsError());
            out += Join(list);
        }
    return out;
}

// Another manager: the server program's own command line setting a variable.
void SetVariableFromCommandLine(uint16_t port, const std::string& name, const std::string& value)
{
    // The exit code is known once the run is returned, so the program has ended and the variable
    // is set before the test takes its next step.
    const TestSupport::ProgramRun run =
        TestSupport::RunProgram(QUORVIS_BINARY, {"-setvar", name, value, PanelTest::LoopbackAddress(port)});
    EXPECT_EQ(0, run.exitCode) << run.All();
}

// The access page of the running panel, shown; its widgets found by id.
class AccessPage
{
public:
    // The ASSERT macros cannot be used in a constructor, as they return from the function. What
    // goes wrong here is left for IsValid to tell.
    explicit AccessPage(QVControlPanelApp& panel)
    {
        m_Window = GetQWidget(panel.GetMainWindow());
        TabsPropertySheetWindow* sheet = panel.GetMainWindow()->GetSheet();
        // As a click on its tab would.
        sheet->GetTabControl()->SetCurrentIndex(kAccessPageIndex);
        // Asked for only after the tab was switched, as it is the page then showing. The cast
        // gives null when that is another kind of page.
        m_Page = dynamic_cast<Page*>(sheet->GetCurrentPage());
        m_Widget = GetQWidget(m_Page);
        m_View = qobject_cast<QTableView*>(Widget(Page::IDC_ACCESS_CONTROL_TABLE));
    }

    // To be asserted before the other methods are used: they follow these pointers without a check
    // of their own.
    bool IsValid() const { return m_Page && m_Widget && m_View; }
    Page& Get() { return *m_Page; }
    QWidget* Window() const { return m_Window; }
    // Looked up beneath the page's widget and not the window's, so that a control elsewhere in the
    // window with the same id is not taken for this one.
    QWidget* Widget(int id) const { return TestSupport::Control::Id(id).FindIn(m_Widget); }
    // False for a control that was not found as well as for a greyed one. Qt also reports a widget
    // as disabled when a parent of it is.
    bool IsEnabled(int id) const { return Widget(id) && Widget(id)->isEnabled(); }
    std::string Text(int id) const
    {
        // The text for a missing label differs from the empty string on purpose: a test that
        // expects no reason would otherwise pass without any label there.
        auto* label = qobject_cast<QLabel*>(Widget(id));
        return label ? label->text().toStdString() : "<no label>";
    }
    // Sets the fields' texts at once, as a paste would.
    void SetFields(const std::vector<const char*>& texts)
    {
        // Fields beyond the texts given keep what they held, and a field not found is passed over
        // without a failure. More than four texts would read past the end of kOctetIds.
        for (size_t i = 0; i < texts.size(); ++i)
            if (auto* edit = qobject_cast<QLineEdit*>(Widget(kOctetIds[i])))
                edit->setText(texts[i]);
    }

    // Types each text into its field as a person would (the old text replaced).
    void Type(const std::vector<const char*>& texts)
    {
        for (size_t i = 0; i < texts.size(); ++i)
        {
            auto* edit = qobject_cast<QLineEdit*>(Widget(kOctetIds[i]));
            // A failed ASSERT leaves only this method. The test that called it records the failure
            // but runs on with the fields typed so far.
            ASSERT_TRUE(edit);
            edit->selectAll();
            // Backspace clears the selected text on its own. Typing over the selection would not
            // do for an empty text, which sends no keys and would leave the old text standing.
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, texts[i]);
        }
    }
    void Click(int id)
    {
        auto* button = qobject_cast<QPushButton*>(Widget(id));
        ASSERT_TRUE(button);
        // Qt's click() does nothing on a disabled button, so clicking a greyed one passes
        // silently; a test that depends on the click has to check the button or its effect. On an
        // enabled button the handlers have run when click() returns.
        button->click();
    }
    // Until the page's requests are done (their alerts answered meanwhile).
    void WaitIdle()
    {
        // Events are handled during the wait, which is what lets answers from the server reach the
        // page and alerts be shown and answered. Blocking here instead would keep the page busy
        // for good.
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Page->IsBusy(); }));
    }
    // Clicks the button, then waits for what it asked of the server.
    void ClickAndWait(int id)
    {
        // The handler runs inside Click, so the page is already busy when WaitIdle first looks. A
        // click that asks nothing of the server leaves it idle, and the wait ends at once.
        Click(id);
        WaitIdle();
    }
    // Shows another tab, then this page again, as a person switching tabs does.
    void ShowAgain(QVControlPanelApp& panel)
    {
        // Leaving for tab 0 first makes the second call a real change of tab. The method returns
        // without waiting for the read this starts: callers wait with WaitIdle, or look at the
        // page while it is still busy.
        TabControl* tabs = panel.GetMainWindow()->GetSheet()->GetTabControl();
        tabs->SetCurrentIndex(0);
        tabs->SetCurrentIndex(kAccessPageIndex);
    }

    // "address|type|blocked" per row, top to bottom, as the view shows them.
    std::string Rows() const
    {
        // Read from the view's model, so the rows come in the order shown. Each row ends in a
        // blank, the last one too, which lets the tests build an expected text by joining pieces;
        // a table without rows gives an empty text.
        QAbstractItemModel* model = m_View->model();
        std::string out;
        for (int row = 0; row < model->rowCount(); ++row)
        {
            for (int column = 0; column < model->columnCount(); ++column)
                out += (column ? "|" : "") + model->data(model->index(row, column)).toString().toStdString();
            out += " ";
        }
        return out;
    }
    // Whether every address cell's text fits its column beside the margins Qt's item
    // views keep (an address cut short shows "...").
    bool AddressesShowWhole() const
    {
        QAbstractItemModel* model = m_View->model();
        // The margin stands on both sides of the text. With a style metric of 2 it is 3, so an
        // address 100 pixels wide needs a column of at least 106.
        const int margin = m_View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_View) + 1;
        for (int row = 0; row < model->rowCount(); ++row)
        {
            const QString address = model->data(model->index(row, 0)).toString();
            if (m_View->fontMetrics().horizontalAdvance(address) + 2 * margin > m_View->columnWidth(0))
                return false;
        }
        return true;
    }
    // Selects the rows whose address cell is one of the texts.
    void Select(const std::vector<std::string>& addresses)
    {
        QAbstractItemModel* model = m_View->model();
        m_View->clearSelection();
        for (int row = 0; row < model->rowCount(); ++row)
            for (const std::string& address : addresses)
                if (model->data(model->index(row, 0)).toString().toStdString() == address)
                    m_View->selectionModel()->select(model->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The controls enabled, by name.
    std::string Enabled() const
    {
        // The names come in the order of kPageControls, and the tests compare the whole text:
        // moving or adding an entry there changes what they have to expect.
        std::string out;
        for (const auto& control : kPageControls)
            if (IsEnabled(control.id))
                out += std::string(out.empty() ? "" : " ") + control.name;
        return out;
    }

private:
    // All four are borrowed from the running panel, so an AccessPage is of use only inside the
    // body that RunPanel calls.
    QWidget* m_Window = nullptr;
    Page* m_Page = nullptr;
    QWidget* m_Widget = nullptr;
    QTableView* m_View = nullptr;
};

class AccessPageTest : public testing::Test
{
protected:
    void SetUp() override { RegisterGuiControls(); }

    // Runs the panel managing the server at the address, with the access page shown.
    void RunWithPage(const std::string& address, const std::function<void(QVControlPanelApp&, AccessPage&)>& body)
    {
        // Stored before the panel is run, as this is the only way the address reaches it.
        PanelTest::StoreServer(address);
        PanelTest::RunPanel([&](QVControlPanelApp& panel) {
            AccessPage page(panel);
            // A failure here returns from the lambda only: the body is skipped and the panel's run
            // ends as it does after a body.
            ASSERT_TRUE(page.IsValid());
            // The page starts reading when it is shown. Waiting here means a body begins with that
            // first read over, whether it succeeded or failed, and with its alert already
            // answered.
            page.WaitIdle();
            body(panel, page);
        });
    }

    // Declared before the panel is made, so they see every alert it shows.
    TestSupport::AlertResponder m_Alerts;
};

// What is enabled once the four lists are read while no row is selected, nothing is changed and
// the fields form no pattern to add. Tests append the names of further controls, through a
// std::string, as an array cannot be added to a literal.
const char kWithoutAdding[] = "table ip1 ip2 ip3 ip4 dot1 dot2 dot3 client manager refresh restore";

} // namespace

// The four add buttons follow one condition. Fields that form no pattern grey them and say why
// beside the fields; two cases grey them without a reason, the local host's address and four empty
// fields.
TEST_F(AccessPageTest, TypedOctetFieldsEnableTheAddButtonsOnlyForAPatternOtherThanTheLocalHost)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    RunWithPage(PanelTest::LoopbackAddress(server.Port()), [&](QVControlPanelApp&, AccessPage& page) {
        const std::string kAfterStar = "A number after a * is never compared: matching stops at the first *.";
        const std::string kNoPattern = "Each field holds a number from 0 to 255, a * or nothing.";
        const std::string kFirstEmpty =
            "The first field is empty: type a number from 0 to 255, or * for every address.";
        const std::string kEmptyAndStar =
            "Fields left empty stand for *: leave every field after the numbers empty, or type * in each.";
        const struct
        {
            std::vector<const char*> fields;
            const char* pattern; // empty: the fields form none
            std::string reason;  // beside the fields
        } cases[] = {
            {{"192", "168", "", ""}, "192.168.*.*", ""},
            {{"192", "*", "", ""}, "", kEmptyAndStar},
            // An empty field is named as such, not as the "*" it stands for.
            {{"", "1", "2", "3"}, "", kFirstEmpty},
            {{"10", "", "5", ""},
             "",
             "A field is empty before a number: an empty field stands for *, and a number after a * is never "
             "compared."},
            {{"*", "*", "*", "*"}, "*.*.*.*", ""},
            {{" 10 ", "0", "0", "1"}, "10.0.0.1", ""},
            {{"007", "*9", "*", "*"}, "7.*.*.*", ""},
            {{"10", "256", "", ""}, "", kNoPattern},
            {{"1a", "", "", ""}, "", kNoPattern},
            {{"10", "1 2", "", ""}, "", kNoPattern},
            {{"127", "0", "0", "1"}, "", ""},
            // The server stops matching at the first star: what follows it is refused as typed.
            {{"10", "*", "0", "1"}, "", kAfterStar},
            {{"0", "*", "*", "1"}, "", kAfterStar},
            {{"*", "*", "*", "10"}, "", kAfterStar},
            {{"", "", "", ""}, "", ""},
        };
        // The cases share one page, each typing over the one before. Valid and refused patterns
        // alternate, so the buttons and the reason must also go back, not only change once.
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.fields[0]) + "." + c.fields[1] + "." + c.fields[2] + "." + c.fields[3]);
            page.Type(c.fields);
            const bool valid = *c.pattern != 0;
            // Compared for accepted fields only: an empty pattern in the table means that nothing
            // can be added, not that GetAddressPattern returns an empty text. The fields 127, 0,
            // 0, 1 do form an address and are still not to be added.
            if (valid)
            {
                EXPECT_EQ(c.pattern, ToQString(page.Get().GetAddressPattern()).toStdString());
            }
            for (int id : {Page::IDC_ALLOW_CLIENT_BUTTON, Page::IDC_BLOCK_CLIENT_BUTTON, Page::IDC_ALLOW_MANAGER_BUTTON,
                           Page::IDC_BLOCK_MANAGER_BUTTON})
                EXPECT_EQ(valid, page.IsEnabled(id)) << id;
            // Checked in accepted cases too, where the reason of an earlier refusal must have
            // gone.
            EXPECT_EQ(c.reason, page.Text(Page::IDC_PATTERN_REASON_STATIC));
            // Picks the case *, *, *, 10 by the text of its last field. The std::string makes this
            // a comparison of texts; two literals would be compared by address.
            if (c.fields[3] == std::string("10"))
            {
                // The layout makes room for the reason as the event loop would.
                QApplication::processEvents();
                PanelTest::SaveScreenshot(page.Window(), "ControlPanel-access-control-refused-pattern");
            }
            // Picks the case 10, empty, 5, empty, whose reason is the longest in the table.
            if (c.fields[2] == std::string("5"))
            {
                QApplication::processEvents();
                PanelTest::SaveScreenshot(page.Window(), "ControlPanel-access-control-empty-field");
            }
        }
    });
}

// Checks the page's rule against the server's: whatever the fields accept, the server has to
// store. The five texts in four fields make 5 * 5 * 5 * 5 = 625 combinations. Patterns the server
// would take but the page refuses go unnoticed here.
TEST_F(AccessPageTest, EveryPatternTheFieldsFormIsOneTheServerStores)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    RunWithPage(PanelTest::LoopbackAddress(server.Port()), [&](QVControlPanelApp&, AccessPage& page) {
        // Every field a number, a star or empty: all the ways stars and numbers mix.
        const char* const kFieldTexts[] = {"", "*", "0", "10", "255"};
        // Holds duplicates: an empty last field and a starred one both give 10.0.0.*, and both are
        // taken.
        std::vector<std::wstring> taken;
        for (const char* a : kFieldTexts)
            for (const char* b : kFieldTexts)
                for (const char* c : kFieldTexts)
                    for (const char* d : kFieldTexts)
                    {
                        // No pass of the event loop is needed between the two calls, as the page
                        // judges the fields as they stand.
                        page.SetFields({a, b, c, d});
                        if (page.Get().IsAddressValid())
                            taken.push_back(page.Get().GetAddressPattern().c_str());
                    }
        // Keeps the test from passing with an empty or nearly empty list. Three numbers in four
        // fields can make 81 patterns, and 54 more come from three numbers with an empty or
        // starred last field.
        ASSERT_GT(taken.size(), 100u);
        // The server itself is the judge: one list of them all, stored whole or not at all.
        QuorvisManagerClient second(QVServerAddress("127.0.0.1", server.Port()));
        // The whole list has to fit one datagram of 4096 bytes. A fourth number among kFieldTexts
        // could give 256 full addresses and 128 with a star at the end, about 11 bytes each, and
        // the write would then fail for its length and not for a pattern.
        const Error result = second.WriteAccessList(false, true, taken);
        EXPECT_FALSE(result.IsError()) << ToQString(TranslateError(result)).toStdString();
    });
}

TEST_F(AccessPageTest, RowsAreTurnedOverAddedDeletedAppliedAndRestoredAsASecondManagerReadsThem)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    // Set before Start, so that the page's first read finds them. The pattern 10.0.0.* is listed
    // twice as allowed and once as blocked: three entries that have to come out as a single row.
    server.SetList("ClientAccess", {"127.0.0.1", "*.*.*.*", "10.0.0.*", "10.0.0.*"});
    server.SetList("ClientBlock", {"10.0.0.*", "20.*.*.*"});
    server.SetList("ManagerAccess", {"127.0.0.1"});
    ASSERT_TRUE(server.Start());
    RunWithPage(PanelTest::LoopbackAddress(server.Port()), [&](QVControlPanelApp& panel, AccessPage& page) {
        // Allowed and blocked at once: one row, blocked.
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 10.0.0.*|Client|Yes 20.*.*.*|Client|Yes "
                  "127.0.0.1 (localhost)|Manager|No ",
                  page.Rows());
        EXPECT_TRUE(page.AddressesShowWhole());
        EXPECT_EQ(kWithoutAdding, page.Enabled());

        // The traces of this test all last until the end of the body, so a failure prints every
        // step reached so far. The step that failed is the one entered last.
        SCOPED_TRACE("allow, then block as client turns the row over; block as manager adds one");
        page.Type({"30", "1", "", ""});
        page.Click(Page::IDC_ALLOW_CLIENT_BUTTON);
        page.Click(Page::IDC_BLOCK_CLIENT_BUTTON);
        page.Click(Page::IDC_BLOCK_MANAGER_BUTTON);
        // This pattern is in the table already, as blocked. Allowing it changes its row in place
        // from Yes to No, while the new 30.1.*.* rows went to the end. Client and manager rows for
        // one address are separate rows.
        page.Type({"10", "0", "0", "*"});
        page.Click(Page::IDC_ALLOW_CLIENT_BUTTON);
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 10.0.0.*|Client|No 20.*.*.*|Client|Yes "
                  "127.0.0.1 (localhost)|Manager|No 30.1.*.*|Client|Yes 30.1.*.*|Manager|Yes ",
                  page.Rows());
        EXPECT_TRUE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));

        SCOPED_TRACE("delete spares the local host; alone it cannot be deleted");
        page.Select({"127.0.0.1 (localhost)"});
        EXPECT_FALSE(page.IsEnabled(Page::IDC_DELETE_ITEM_BUTTON));
        // One row that may be deleted is enough to enable the button. The delete then has to pass
        // over both local host rows, which Select has picked as well.
        page.Select({"127.0.0.1 (localhost)", "20.*.*.*"});
        ASSERT_TRUE(page.IsEnabled(Page::IDC_DELETE_ITEM_BUTTON));
        page.Click(Page::IDC_DELETE_ITEM_BUTTON);
        const std::string edited = "127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 10.0.0.*|Client|No "
                                   "127.0.0.1 (localhost)|Manager|No 30.1.*.*|Client|Yes 30.1.*.*|Manager|Yes ";
        EXPECT_EQ(edited, page.Rows());
        PanelTest::SaveScreenshot(page.Window(), "ControlPanel-access-control");

        SCOPED_TRACE("Apply sends every remaining row");
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        // Read back by address and kind: 10.0.0.* has moved from the blocked to the allowed
        // clients and stands there once instead of twice, and 20.*.*.* is gone from the server.
        EXPECT_EQ("[127.0.0.1,*.*.*.*,10.0.0.*][30.1.*.*][127.0.0.1][30.1.*.*]", ServerLists(server.Port()));
        EXPECT_FALSE(page.Get().IsModified());
        EXPECT_FALSE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));

        SCOPED_TRACE("Restore: No changes nothing, Yes keeps the protected rows and sends them");
        page.Type({"40", "", "", ""});
        page.Click(Page::IDC_ALLOW_MANAGER_BUTTON);
        // The answer is set before the click because the question is asked within it: the click
        // returns only when the alert is closed.
        m_Alerts.AnswerWith("No");
        page.Click(Page::IDC_RESTORE_BUTTON);
        EXPECT_EQ(edited + "40.*.*.*|Manager|No ", page.Rows());
        EXPECT_TRUE(page.Get().IsModified());
        m_Alerts.AnswerWith("Yes");
        page.ClickAndWait(Page::IDC_RESTORE_BUTTON);
        // Restore keeps more than the local host: the *.*.*.* client row stays too. The manager
        // row just added goes although it was never applied, and the result is written without a
        // click on Apply.
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 127.0.0.1 (localhost)|Manager|No ", page.Rows());
        EXPECT_EQ("[127.0.0.1,*.*.*.*][][127.0.0.1][]", ServerLists(server.Port()));
        EXPECT_FALSE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));
        // Both are Restore's questions, so the Apply before them showed no alert.
        ASSERT_EQ(2u, m_Alerts.Seen().size());
        EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find("access settings back to their defaults"));

        SCOPED_TRACE("not answering: all greyed but the label, the rows kept");
        EXPECT_EQ(0, server.Stop());
        // The window is told directly, so the test does not depend on when the panel would notice
        // by itself that the server has ended.
        panel.GetMainWindow()->SetStopped();
        EXPECT_EQ("", page.Enabled());
        EXPECT_TRUE(TestSupport::Control::Id(0).FindIn(GetQWidget(&page.Get()))->isEnabled());
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 127.0.0.1 (localhost)|Manager|No ", page.Rows());
    });
}

// The two failures arise in different places: the server refuses the first set, while the second
// is never sent as it is too long. In both the page has to stay modified with Apply enabled, so
// that the user can correct the rows and try again.
TEST_F(AccessPageTest, ASetTheServerRefusesOrThatDoesNotFitIsShownWithItsReasonAndStaysToBeApplied)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    RunWithPage(PanelTest::LoopbackAddress(server.Port()), [&](QVControlPanelApp&, AccessPage& page) {
        const std::string heading = "Marovant 7 Quorvis Control Panel|";
        // A row the server does not take (the fields never form one; an older server's
        // list could hold it).
        page.Get().AddClientEntry(Kel::String(L"10.*.0.1"), false);
        page.Type({"192", "168", "", ""});
        page.Click(Page::IDC_ALLOW_CLIENT_BUTTON);
        // The steps run in this order on the alert: the picture has to be taken before OK closes
        // it.
        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-alert-access-refused"); })
            .Click(TestSupport::Control::Text("OK"));
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        // A line from Lines() is the alert's title, its text and its button, joined by "|". The
        // last line of the text is added for the pattern at fault and gives the same reason the
        // fields would show for it.
        EXPECT_EQ(heading + "Apply: writing the blocked clients failed; the changes not written stay to be applied.\n"
                            "The Quorvis refused an address pattern; its access list is unchanged. E301\n"
                            "Invalid address pattern - access list not changed\n"
                            "10.*.0.1: A number after a * is never compared: matching stops at the first *.|OK",
                  m_Alerts.Lines()[0]);
        // One list was written and another was not: the page counts as modified until the whole
        // Apply succeeds.
        EXPECT_TRUE(page.Get().IsModified());
        EXPECT_TRUE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));
        // The lists before the refused one were taken; the refused one is as it was.
        EXPECT_EQ("[127.0.0.1,*.*.*.*,192.168.*.*][][127.0.0.1][]", ServerLists(server.Port()));

        // Far more patterns than one datagram holds: not sent, and the limit said.
        const int kTooManyPatterns = 500;
        // The refused row has to go first. With it still there the Apply would fail at the blocked
        // clients again and never come to the allowed managers.
        page.Select({"10.*.0.1"});
        page.Click(Page::IDC_DELETE_ITEM_BUTTON);
        // The patterns run from 10.1.0.* to 10.1.499.*, 4890 characters without separators and so
        // more than 4096 bytes. Numbers above 255 do no harm, as the server never gets to judge
        // them. The flag true adds an allowed entry; the false given with 10.*.0.1 above added a
        // blocked one.
        for (int i = 0; i < kTooManyPatterns; ++i)
            page.Get().AddManagerEntry(Kel::String((L"10.1." + std::to_wstring(i) + L".*").c_str()), true);
        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-alert-access-too-long"); })
            .Click(TestSupport::Control::Text("OK"));
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        ASSERT_EQ(2u, m_Alerts.Lines().size());
        // Only the start is compared, then the end: the exact byte count between them is left
        // open, as it depends on how the request is put together.
        EXPECT_EQ(0u, m_Alerts.Lines()[1].find(heading +
                                               "Apply: writing the allowed managers failed; the changes not written "
                                               "stay to be applied.\nThe request could not be sent to the "
                                               "Quorvis. "
                                               "E309\nThe request is "))
            << m_Alerts.Lines()[1];
        EXPECT_NE(std::string::npos,
                  m_Alerts.Lines()[1].find(" bytes long; one datagram carries at most 4096 bytes|OK"))
            << m_Alerts.Lines()[1];
        EXPECT_TRUE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));
    });
}

// The script lets a single read fail, the one for the blocked managers. Three lists are then known
// and one is not, and the page has to treat the two kinds of address differently.
TEST_F(AccessPageTest, AFailedReadKeepsTheRowsButNothingChangesThemUntilARefreshReadsAllFour)
{
    TestSupport::FakeQuorvisServer server;
    TestSupport::FakeManagement management(server);
    management.SetVariable("ALLOWED_CLIENTS", "127.0.0.1,*.*.*.*");
    management.SetVariable("BLOCKED_CLIENTS", "10.*.*.*");
    // Set by the test body and read in the server's script; atomic, so that the two may run on
    // different threads.
    std::atomic<bool> failing{false};
    server.Script(QVTag::GetVariableRequest, [&](TestSupport::FakeQuorvisServer& s, const TestSupport::Datagram& d) {
        // A request without arguments gives an empty name, which is answered as a success with
        // that variable's value, so args[0] is never read from an empty list.
        const std::vector<std::string> args = d.Args();
        const std::string name = args.empty() ? std::string() : args[0];
        // A reply with "0" tells the panel that the read failed, one with "1" carries the value.
        // Failing for the last list alone lets the three before it be read afresh.
        if (failing && name == "BLOCKED_MANAGERS")
            s.SendTo(d.from, {QVTag::VariableValue, "0", ""});
        else
            s.SendTo(d.from, {QVTag::VariableValue, "1", management.Variable(name)});
    });
    RunWithPage(server.AddressText(), [&](QVControlPanelApp& panel, AccessPage& page) {
        const std::string loaded = "127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 10.*.*.*|Client|Yes "
                                   "127.0.0.1 (localhost)|Manager|No ";
        EXPECT_EQ(loaded, page.Rows());
        page.Type({"30", "", "", ""});
        page.Select({"10.*.*.*"});
        EXPECT_EQ(kWithoutAdding + std::string(" delete allowC blockC allowM blockM"), page.Enabled());

        // The failure and the emptied list are both in place before the page is made to read. The
        // vanished 10.*.*.* row then proves that the blocked clients were read anew although a
        // later list failed.
        failing = true;
        management.SetVariable("BLOCKED_CLIENTS", "");
        m_Alerts.Answer().Click(TestSupport::Control::Text("OK"));
        // Going from stopped to running is what makes the page read again. The fake server goes on
        // answering throughout; only the panel's view of its state changes.
        panel.GetMainWindow()->SetStopped();
        panel.GetMainWindow()->SetRunning();
        page.WaitIdle();
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find("No access settings available.\nReading the blocked "
                                                              "managers failed.\n"))
            << m_Alerts.Lines()[0];
        EXPECT_FALSE(page.Get().IsLoaded());
        // The lists read are the server's now; the one not read shows no row and keeps
        // its kind's buttons, Apply and Restore greyed.
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 127.0.0.1 (localhost)|Manager|No ", page.Rows());
        EXPECT_EQ("table ip1 ip2 ip3 ip4 dot1 dot2 dot3 client manager refresh allowC blockC", page.Enabled());
        // Position 0 means that the label starts with this line; the reason follows and is not
        // compared here.
        EXPECT_EQ(0u, page.Text(Page::IDC_ACCESS_STATE_STATIC).find("Not known, so not shown: blocked managers.\n"))
            << page.Text(Page::IDC_ACCESS_STATE_STATIC);

        // Failing again the same way, it is not said again.
        page.ClickAndWait(Page::IDC_REFRESH_ACCESS_BUTTON);
        EXPECT_EQ(1u, m_Alerts.Lines().size());

        // Shown again, the page reads the lists again.
        failing = false;
        page.ShowAgain(panel);
        page.WaitIdle();
        EXPECT_TRUE(page.Get().IsLoaded());
        EXPECT_EQ(1u, m_Alerts.Lines().size());
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 127.0.0.1 (localhost)|Manager|No ", page.Rows());
        // The add buttons are back because the fields still hold the 30 typed before the failure:
        // reading the lists does not clear the fields.
        EXPECT_EQ(kWithoutAdding + std::string(" allowC blockC allowM blockM"), page.Enabled());
        EXPECT_EQ("", page.Text(Page::IDC_ACCESS_STATE_STATIC));
    });
}

// The page remembers the lists it last read or wrote. Apply compares the server's lists with those
// before it writes, and asks when they differ; the steps below change the server at different
// moments to reach both outcomes.
TEST_F(AccessPageTest, AnotherManagersChangeIsShownOnceThePageReadsAgainAndApplyAsksBeforeWritingOverIt)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    RunWithPage(PanelTest::LoopbackAddress(server.Port()), [&](QVControlPanelApp& panel, AccessPage& page) {
        const std::string kLocal = "127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No ";
        const std::string kLocalManager = "127.0.0.1 (localhost)|Manager|No ";
        const std::string kThree = "010.001.000.005|Client|Yes 10.*|Client|Yes 1.2.3|Client|Yes ";
        ASSERT_EQ(kLocal + kLocalManager, page.Rows());
        // Changed after the page's first read, so what the page holds is out of date without its
        // knowing.
        SetVariableFromCommandLine(server.Port(), "BLOCKED_CLIENTS", "010.001.000.005,10.*,1.2.3");

        SCOPED_TRACE("Apply over lists read before the change: nothing written, the server's shown, asked");
        page.Type({"30", "", "", ""});
        page.Click(Page::IDC_BLOCK_CLIENT_BUTTON);
        m_Alerts.AnswerWith("No");
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find("Another manager changed")) << m_Alerts.Lines()[0];
        EXPECT_EQ("[127.0.0.1,*.*.*.*][010.001.000.005,10.*,1.2.3][127.0.0.1][]", ServerLists(server.Port()));
        // Even after No the table has changed: it shows the server's new lists with the user's own
        // row added at the end, still waiting for Apply.
        EXPECT_EQ(kLocal + kThree + kLocalManager + "30.*.*.*|Client|Yes ", page.Rows());
        EXPECT_TRUE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));

        SCOPED_TRACE("changed again: asked again; Yes keeps every block and adds the one");
        // The lists shown at the first question are now out of date in their turn, by 2.*. A
        // single consent must not cover this later change, so a second question is expected.
        SetVariableFromCommandLine(server.Port(), "BLOCKED_CLIENTS", "010.001.000.005,10.*,1.2.3,2.*");
        m_Alerts.AnswerWith("Yes");
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        ASSERT_EQ(2u, m_Alerts.Lines().size());
        EXPECT_EQ("[127.0.0.1,*.*.*.*][010.001.000.005,10.*,1.2.3,2.*,30.*.*.*][127.0.0.1][]",
                  ServerLists(server.Port()));
        EXPECT_FALSE(page.Get().IsModified());

        SCOPED_TRACE("emptied by the other manager: none shown once the page is shown again");
        // Nothing tells the page of this change. It learns of it only by reading again when it is
        // shown.
        SetVariableFromCommandLine(server.Port(), "BLOCKED_CLIENTS", "");
        page.ShowAgain(panel);
        page.WaitIdle();
        EXPECT_EQ(kLocal + kLocalManager, page.Rows());

        SCOPED_TRACE("Refresh reads; a change on what was read is written without a question");
        SetVariableFromCommandLine(server.Port(), "BLOCKED_CLIENTS", "10.*");
        // After this read the page's lists match the server's again, which is why the next Apply
        // has nothing to ask.
        page.ClickAndWait(Page::IDC_REFRESH_ACCESS_BUTTON);
        EXPECT_EQ(kLocal + "10.*|Client|Yes " + kLocalManager, page.Rows());
        page.Type({"40", "", "", ""});
        page.Click(Page::IDC_BLOCK_CLIENT_BUTTON);
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        // Still the two questions from before: the last Apply showed no alert.
        EXPECT_EQ(2u, m_Alerts.Lines().size());
        EXPECT_EQ("[127.0.0.1,*.*.*.*][10.*,40.*.*.*][127.0.0.1][]", ServerLists(server.Port()));
    });
}

// A change belongs to the server it was made for. Writing the first server's lists, or a row meant
// for it, to the second would alter who may reach that one, so the switch has to drop both.
TEST_F(AccessPageTest, AnotherServerGetsNoneOfTheFirstServersListsNorTheChangesMadeToThem)
{
    TestSupport::QuorvisServerRunner first(QUORVIS_BINARY);
    first.SetList("ManagerAccess", {"127.0.0.1", "192.168.1.*"});
    ASSERT_TRUE(first.Start());
    TestSupport::QuorvisServerRunner second(QUORVIS_BINARY);
    ASSERT_TRUE(second.Start());
    const std::string firstLists = ServerLists(first.Port());
    const std::string secondLists = ServerLists(second.Port());
    // The servers must differ, or the page could go on showing the first one's lists after the
    // switch and no check would notice.
    ASSERT_NE(firstLists, secondLists);
    RunWithPage(PanelTest::LoopbackAddress(first.Port()), [&](QVControlPanelApp& panel, AccessPage& page) {
        ASSERT_NE(std::string::npos, page.Rows().find("192.168.1.*|Manager|No")) << page.Rows();
        // A change made for the first server, not applied.
        page.Type({"30", "", "", ""});
        page.Click(Page::IDC_BLOCK_CLIENT_BUTTON);

        // Both run: no running edge, only the switch.
        ASSERT_TRUE(PanelTest::SwitchServer(panel, PanelTest::LoopbackAddress(second.Port())));
        // The switch alone has to start a read. Without it the rows checked next would still be
        // those of the first server.
        page.WaitIdle();
        EXPECT_EQ("127.0.0.1 (localhost)|Client|No *.*.*.*|Client|No 127.0.0.1 (localhost)|Manager|No ", page.Rows());
        // The 30.*.*.* block was dropped with its server, and without a question: no alert is seen
        // up to the check further down.
        EXPECT_FALSE(page.Get().IsModified());
        EXPECT_FALSE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));

        // What is applied now is the second server's lists with this change alone.
        page.Type({"40", "", "", ""});
        page.Click(Page::IDC_ALLOW_CLIENT_BUTTON);
        page.ClickAndWait(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        EXPECT_EQ("[127.0.0.1,*.*.*.*,40.*.*.*][][127.0.0.1][]", ServerLists(second.Port()));
        // Neither the dropped 30.*.*.* nor the applied 40.*.*.* has reached the first server.
        EXPECT_EQ(firstLists, ServerLists(first.Port()));
        EXPECT_TRUE(m_Alerts.Lines().empty());

        // Switched back while another tab shows: the page reads once it is shown.
        TabControl* tabs = panel.GetMainWindow()->GetSheet()->GetTabControl();
        // With the page out of sight the switch cannot be followed by a read the user sees; the
        // page has to remember that its lists are another server's and read when it is shown.
        tabs->SetCurrentIndex(0);
        ASSERT_TRUE(PanelTest::SwitchServer(panel, PanelTest::LoopbackAddress(first.Port())));
        tabs->SetCurrentIndex(kAccessPageIndex);
        page.WaitIdle();
        EXPECT_NE(std::string::npos, page.Rows().find("192.168.1.*|Manager|No")) << page.Rows();
        // The row applied to the second server must not be carried back to the first.
        EXPECT_EQ(std::string::npos, page.Rows().find("40.*.*.*")) << page.Rows();
    });
}

// Three ways for the first read to fail: silence, a refusal and a value of the wrong type. The
// lists are then unknown, which is not the same as empty: an empty table with Apply enabled could
// write empty lists over the real ones.
TEST_F(AccessPageTest, ListsThatCannotBeReadAreUnknownWithTheirReasonAndNothingWritesThem)
{
    const struct
    {
        const char* name;
        // Called on the server before the panel runs, so that the page's very first read already
        // fails.
        std::function<void(TestSupport::HostileServer&)> misbehave;
        // In the reason, on the page, in the alert and on standard error.
        std::string reason;
        // The last part of the picture's file name; it has to differ from case to case, or one
        // picture would replace another.
        const char* screenshot;
    } cases[] = {
        {"no answer", [](TestSupport::HostileServer& s) { s.Server().Silence(QVTag::GetVariableRequest); },
         "No answer from", "no-answer"},
        {"refused",
         [](TestSupport::HostileServer& s) {
             s.Server().Script(QVTag::GetVariableRequest,
                               [](TestSupport::FakeQuorvisServer& self, const TestSupport::Datagram& d) {
                                   self.SendTo(d.from, {QVTag::VariableValue, "0", ""});
                               });
         },
         "E301", "refused"},
        {"wrong type", [](TestSupport::HostileServer& s) { s.WrongTypedValues(); }, "40658", "wrong-type"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::HostileServer server;
        c.misbehave(server);
        // Made anew for each case, so that a reason found in the text comes from this case and not
        // from the one before.
        TestSupport::StandardErrorCapture standardError;
        // One responder serves all the cases and keeps the alerts it has seen, so each case checks
        // that the number grew by one.
        const size_t alertsBefore = m_Alerts.Lines().size();
        m_Alerts.Answer().Click(TestSupport::Control::Text("OK"));
        RunWithPage(server.AddressText(), [&](QVControlPanelApp&, AccessPage& page) {
            EXPECT_FALSE(page.Get().IsLoaded());
            // Nothing invented: no row of a list not read.
            EXPECT_EQ("", page.Rows());
            page.Type({"30", "", "", ""});
            // The fields hold a valid pattern, so it is the unknown lists that keep the add
            // buttons greyed. Refresh stays enabled as the way to try again.
            EXPECT_EQ("table ip1 ip2 ip3 ip4 dot1 dot2 dot3 client manager refresh", page.Enabled());
            const std::string state = page.Text(Page::IDC_ACCESS_STATE_STATIC);
            EXPECT_EQ(0u, state.find("Not known, so not shown: allowed clients, blocked clients, allowed managers, "
                                     "blocked managers.\n"))
                << state;
            EXPECT_NE(std::string::npos, state.find(c.reason)) << state;
            PanelTest::SaveScreenshot(page.Window(),
                                      std::string("ControlPanel-access-control-unknown-") + c.screenshot);
        });
        const std::string err = standardError.Text();
        // The first failure ends the round: the three lists after it are not asked for, which is
        // why four unknown lists make one alert only.
        EXPECT_NE(std::string::npos, err.find("No access settings available.\nReading the allowed clients failed. The "
                                              "lists after it were not read.\n"))
            << err;
        EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
        ASSERT_EQ(alertsBefore + 1, m_Alerts.Lines().size());
        EXPECT_NE(std::string::npos, m_Alerts.Lines().back().find(c.reason)) << m_Alerts.Lines().back();
    }
}

// Stopping the server's process holds each request open, so the test can look at the page in the
// middle of a read and then of a write.
TEST_F(AccessPageTest, WhileTheServerIsStoppedThePageWaitsWithoutHoldingTheWindow)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    RunWithPage(PanelTest::LoopbackAddress(server.Port()), [&](QVControlPanelApp& panel, AccessPage& page) {
        // A change left unapplied: without it Apply would be greyed anyway, and the check for it
        // during the read would prove nothing.
        page.Type({"30", "", "", ""});
        page.Click(Page::IDC_BLOCK_CLIENT_BUTTON);
        // The stopped process still exists and keeps its port, so requests stay unanswered and are
        // not turned away. It takes up those waiting when SIGCONT lets it run on.
        ASSERT_TRUE(server.Signal(SIGSTOP));
        // The reads and the writes cannot end while the server is stopped: each call
        // returning with its request still waiting shows that none held the window.
        page.ShowAgain(panel);
        EXPECT_TRUE(page.Get().IsBusy());
        EXPECT_EQ("Reading the access lists from the Quorvis...", page.Text(Page::IDC_ACCESS_STATE_STATIC));
        EXPECT_FALSE(page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON));
        // The window is painted meanwhile.
        bool ticked = false;
        // A timer of 0 fires the next time the event loop runs. That it does while a request is
        // open shows that the GUI thread is free.
        QTimer::singleShot(0, [&ticked] { ticked = true; });
        QApplication::processEvents();
        EXPECT_TRUE(ticked);
        EXPECT_FALSE(page.Window()->grab().isNull());
        ASSERT_TRUE(server.Signal(SIGCONT));
        // Read again once it answers (the panel may have seen it stop meanwhile).
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] {
            // Being idle is not enough: the read may have ended without an answer while the server
            // was stopped. Loaded lists with Apply enabled show that a read has succeeded and that
            // the unapplied block is still there.
            return !page.Get().IsBusy() && page.Get().IsLoaded() &&
                   page.IsEnabled(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        }));

        ASSERT_TRUE(server.Signal(SIGSTOP));
        // Click and not ClickAndWait, which would wait for an answer that the stopped server
        // cannot give.
        page.Click(Page::IDC_APPLY_ACCESS_CONTROL_BUTTON);
        EXPECT_TRUE(page.Get().IsBusy());
        EXPECT_EQ("Applying the access lists to the Quorvis...", page.Text(Page::IDC_ACCESS_STATE_STATIC));
        ASSERT_TRUE(server.Signal(SIGCONT));
        page.WaitIdle();
        // The write begun while the server was stopped is completed once it runs again, without a
        // second click.
        EXPECT_EQ("[127.0.0.1,*.*.*.*][30.*.*.*][127.0.0.1][]", ServerLists(server.Port()));
        EXPECT_FALSE(page.Get().IsModified());
    });
}
