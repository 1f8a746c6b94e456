// The log page in the running panel against the real server: refreshes that add only
// new lines, the inserts that show once the delayed refresh runs, Clear, Save As and a
// reloaded server. A second manager writes into the log as another administrator would.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Platform/PlatformFileSystem.h"
#include "Platform/PlatformSpecialFolders.h"
#include "Projects/ControlPanel/InsertLogCommentDialog.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogDownloadFile.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Page = QVLogPropertySheetPage;
using TestSupport::Control;

const int kReplySeconds = 5;
// The delayed refresh after an insert comes two to four seconds after the click.
const int kInsertShowsMs = 15000;
const int kLogTab = 4;
// A reloading server stops and starts again within this.
const int kReloadMs = 10000;
const std::string kMarkerAddress(15, '-');

// A manager of its own: another administrator writing into the same log.
class OtherManager
{
public:
    explicit OtherManager(uint16_t port) { m_Manager.Connect(QVServerAddress("127.0.0.1", port)); }
    QuorvisManagerClient& Client() { return *m_Manager.GetClient(); }
    // -1 while the server does not answer.
    int Uptime()
    {
        m_Manager.Refresh(kReplySeconds);
        QVServerStatus status;
        m_Manager.GetStatus(status);
        return status.m_Valid ? status.m_Uptime : -1;
    }

private:
    QuorvisManager m_Manager;
};

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the event loop while waiting, so timers and posted messages are delivered.
template <typename Condition>
bool WaitShowing(Condition done, int timeoutMs)
{
    return TestSupport::WaitUntil(
        [&] {
            Settle();
            return done();
        },
        timeoutMs);
}

// The log page of the running panel, brought to the front.
class LogPageView
{
public:
    explicit LogPageView(QVControlPanelApp& panel)
    {
        m_Window = GetQWidget(panel.GetMainWindow());
        if (!m_Window)
            return;
        m_Page = m_Window->findChild<QWidget*>("IDD_LOGS_PAGE");
        if (auto* tabs = qobject_cast<QTabWidget*>(Control::Id(3).FindIn(m_Window)))
            tabs->setCurrentIndex(kLogTab);
        m_Table = m_Page ? qobject_cast<QTableView*>(Control::Id(Page::IDC_LOG_TABLE).FindIn(m_Page)) : nullptr;
        Settle();
    }

    bool IsComplete() const { return m_Window && m_Page && m_Table; }
    QWidget* Window() const { return m_Window; }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(Control::Id(id).FindIn(m_Page)); }
    void Click(int id)
    {
        Button(id)->click();
        Settle();
    }

    // "line|address|message" per row, top to bottom.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const QAbstractItemModel* model = m_Table->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(Cell(row, LOG_COLUMN_LINE) + "|" + Cell(row, LOG_COLUMN_ADDRESS) + "|" +
                           Cell(row, LOG_COLUMN_MESSAGE));
        return rows;
    }
    std::string Cell(int row, int column) const
    {
        const QAbstractItemModel* model = m_Table->model();
        return model->data(model->index(row, column)).toString().toStdString();
    }
    int RowCount() const { return m_Table->model()->rowCount(); }
    bool LastRowIs(const std::string& text) const { return !Rows().empty() && Rows().back() == text; }
    bool HasRowEndingWith(const std::string& message) const
    {
        for (const std::string& row : Rows())
            if (row.size() >= message.size() && row.compare(row.size() - message.size(), message.size(), message) == 0)
                return true;
        return false;
    }

private:
    QWidget* m_Window = nullptr;
    QWidget* m_Page = nullptr;
    QTableView* m_Table = nullptr;
};

// The Line column reads 1, 2, 3 ... and every row has a time.
void ExpectNumberedFromOne(const LogPageView& page)
{
    for (int row = 0; row < page.RowCount(); ++row)
    {
        EXPECT_EQ(std::to_string(row + 1), page.Cell(row, LOG_COLUMN_LINE));
        EXPECT_FALSE(page.Cell(row, LOG_COLUMN_TIME).empty()) << row;
    }
}

std::string EnvOr(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> DownloadFilesLeft()
{
    std::vector<Platform::FolderEntry> entries;
    Platform::ListFolder(Platform::GetPrivateTemporaryFolder(), entries);
    std::vector<std::string> left;
    for (const Platform::FolderEntry& entry : entries)
        if (entry.name.rfind(QVLogDownloadFile::kNamePrefix, 0) == 0)
            left.push_back(entry.name);
    return left;
}

class LogPage : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        // With -D a hangup reloads the server.
        ASSERT_TRUE(m_Server.Start({"-D"}));
        PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    }

    // Runs the panel with its log page in front; the page has read the log once.
    void RunWithPage(const std::function<void(LogPageView&)>& test)
    {
        PanelTest::RunPanel([&](QVControlPanelApp& panel) {
            LogPageView page(panel);
            ASSERT_TRUE(page.IsComplete());
            ASSERT_TRUE(WaitShowing([&] { return page.RowCount() > 0; }, kInsertShowsMs));
            test(page);
        });
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    TestSupport::DialogResponder m_Dialogs;
    TestSupport::AlertResponder m_Alerts;
};

TEST_F(LogPage, RefreshesAddOnlyTheNewLinesAndLeaveNoDownloadFile)
{
    RunWithPage([&](LogPageView& page) {
        ExpectNumberedFromOne(page);
        const std::vector<std::string> first = page.Rows();

        // Nothing new: nothing added.
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_EQ(first, page.Rows());

        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("written elsewhere").IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        const std::vector<std::string> rows = page.Rows();
        ASSERT_GT(rows.size(), first.size());
        EXPECT_EQ(first, std::vector<std::string>(rows.begin(), rows.begin() + first.size()));
        EXPECT_EQ(std::to_string(rows.size()) + "|(Comment)|written elsewhere", rows.back());
        EXPECT_EQ(1, std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
                      return row.find("written elsewhere") != std::string::npos;
                  }));
        ExpectNumberedFromOne(page);
        EXPECT_TRUE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        EXPECT_TRUE(DownloadFilesLeft().empty());
    });
}

TEST_F(LogPage, InsertsShowOnceTheDelayedRefreshRuns)
{
    RunWithPage([&](LogPageView& page) {
        // The log the server starts ends with a separator: a mark there adds no row.
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("to mark").IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        ASSERT_TRUE(page.LastRowIs(std::to_string(page.RowCount()) + "|(Comment)|to mark"));
        const int before = page.RowCount();
        page.Click(Page::IDC_MARK_BUTTON);
        // Not read yet: the refresh waits for the server to write.
        EXPECT_EQ(before, page.RowCount());
        ASSERT_TRUE(WaitShowing([&] { return page.RowCount() > before; }, kInsertShowsMs));
        EXPECT_EQ(std::to_string(before + 1) + "|" + kMarkerAddress + "|" + std::string(52, '-'), page.Rows().back());

        // Two lines, two rows; the separator the server writes first makes no second
        // marker in a row.
        m_Dialogs.Answer()
            .SetText(Control::Id(InsertLogCommentDialog::IDC_LOG_COMMENT), "first line\nsecond: part")
            .Click(Control::Text("OK"));
        page.Click(Page::IDC_COMMENT_BUTTON);
        ASSERT_TRUE(WaitShowing([&] { return page.HasRowEndingWith("part"); }, kInsertShowsMs));
        const std::vector<std::string> rows = page.Rows();
        ASSERT_EQ(static_cast<size_t>(before + 3), rows.size());
        EXPECT_EQ(std::to_string(before + 2) + "|(Comment)|first line", rows[before + 1]);
        EXPECT_EQ(std::to_string(before + 3) + "|(Comment)|part", rows[before + 2]);
        PanelTest::SaveScreenshot(page.Window(), "ControlPanel-log");

        // The dialog opens with the last comment; Cancel sends nothing.
        QString shown;
        m_Dialogs.Answer()
            .Run([&](QWidget* modal) {
                if (auto* edit = qobject_cast<QPlainTextEdit*>(
                        Control::Id(InsertLogCommentDialog::IDC_LOG_COMMENT).FindIn(modal)))
                    shown = edit->toPlainText();
                EXPECT_TRUE(PanelTest::IsOkEnabled(modal));
            })
            .SetText(Control::Id(InsertLogCommentDialog::IDC_LOG_COMMENT), "  \n ")
            .Run([](QWidget* modal) { EXPECT_FALSE(PanelTest::IsOkEnabled(modal)); })
            .Click(Control::Text("Cancel"));
        page.Click(Page::IDC_COMMENT_BUTTON);
        EXPECT_EQ("first line\nsecond: part", shown.toStdString());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_EQ(rows, page.Rows());
    });
}

TEST_F(LogPage, ClearStartsAgainFromTheFirstLineAndDisablesSaveAs)
{
    RunWithPage([&](LogPageView& page) {
        EXPECT_TRUE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        page.Click(Page::IDC_CLEAR_LOG_BUTTON);
        EXPECT_EQ(0, page.RowCount());
        EXPECT_FALSE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        EXPECT_TRUE(page.Button(Page::IDC_CLEAR_LOG_BUTTON)->isEnabled());

        // The cleared log holds the server's status block.
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        ASSERT_GT(page.RowCount(), 0);
        ExpectNumberedFromOne(page);
        EXPECT_TRUE(page.HasRowEndingWith("|(Status)|Port: " + std::to_string(m_Server.Port())));
        EXPECT_TRUE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
    });
}

TEST_F(LogPage, SaveAsWritesUtf8UnderTheTxtNameAndAsksBeforeReplacingAnother)
{
    const QDir folder(QString::fromStdString(Platform::GetHomeFolder()));
    auto chooseFile = [&](const QString& name) {
        m_Dialogs.Answer().Run([&folder, name](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(folder.filePath(name));
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    auto contents = [&](const QString& name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
    };
    auto writeFile = [&](const QString& name, const char* text) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };

    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("Grüße, 日本").IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        ASSERT_TRUE(page.HasRowEndingWith("|(Comment)|Grüße, 日本"));

        chooseFile("x.log");
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        const std::string saved = contents("x.txt");
        EXPECT_NE(saved.find("Grüße, 日本"), std::string::npos) << saved;
        EXPECT_NE(saved.find("Port:"), std::string::npos);
        EXPECT_FALSE(folder.exists("x.log"));

        // The dialog confirmed "y.log"; "y.txt" is another file and is asked about.
        writeFile("y.txt", "keep");
        chooseFile("y.log");
        m_Alerts.AnswerWith("No");
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        EXPECT_EQ("keep", contents("y.txt"));
        chooseFile("y.log");
        m_Alerts.AnswerWith("Yes");
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        EXPECT_EQ(saved, contents("y.txt"));

        // A write that fails is reported.
        ASSERT_TRUE(folder.mkdir("d.txt"));
        chooseFile("d");
        m_Alerts.AnswerWith("OK");
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        ASSERT_EQ(3u, m_Alerts.Lines().size());
        EXPECT_NE(m_Alerts.Lines()[2].find("could not be saved"), std::string::npos) << m_Alerts.Lines()[2];
    });
}

TEST_F(LogPage, ReloadedServerStartsTheRowsOver)
{
    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("before the reload").IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        ASSERT_TRUE(page.HasRowEndingWith("before the reload"));
        // An uptime the reload can go below.
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return other.Uptime() >= 2; }, 10000));
        QuorvisManager* manager = QVControlPanelApp::GetCurrent()->GetManager();
        manager->Refresh(kReplySeconds);
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);

        ASSERT_TRUE(m_Server.Signal(SIGHUP));
        ASSERT_TRUE(m_Server.WaitForStdout("Restarting server", kReloadMs));
        ASSERT_TRUE(m_Server.WaitServing());
        // A manager of the new server's time.
        OtherManager after(m_Server.Port());
        const int uptime = after.Uptime();
        ASSERT_TRUE(uptime >= 0 && uptime < 2) << uptime;
        ASSERT_FALSE(after.Client().LogComment("after the reload").IsError());
        manager->Refresh(kReplySeconds);
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_FALSE(page.HasRowEndingWith("before the reload"));
        EXPECT_TRUE(page.HasRowEndingWith("after the reload"));
        ExpectNumberedFromOne(page);
    });
}

// Another manager's Clear leaves the page asking for lines the log no longer has: that
// download fails, and the next one reads the whole log again.
TEST_F(LogPage, AfterAFailedDownloadTheNextRefreshReadsTheWholeLog)
{
    RunWithPage([&](LogPageView& page) {
        // A log longer than the one the other manager's Clear leaves.
        OtherManager other(m_Server.Port());
        for (int i = 0; i < 10; ++i)
            ASSERT_FALSE(other.Client().LogComment("filler " + std::to_string(i)).IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        ASSERT_TRUE(page.HasRowEndingWith("filler 9"));
        const std::vector<std::string> before = page.Rows();

        ASSERT_FALSE(other.Client().ClearLog().IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_EQ(before, page.Rows());
        ASSERT_FALSE(other.Client().LogComment("after the other clear").IsError());
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_FALSE(page.HasRowEndingWith("filler 0"));
        EXPECT_TRUE(page.LastRowIs(std::to_string(page.RowCount()) + "|(Comment)|after the other clear"));
        ExpectNumberedFromOne(page);
    });
}

TEST_F(LogPage, AnotherManagedServerShowsItsOwnLog)
{
    // A second server with a store and a log of its own: the environment it starts in.
    TestSupport::QuorvisServerRunner second(QUORVIS_BINARY);
    const std::string home = Platform::GetHomeFolder();
    const std::string prefs = EnvOr("QV_PREFS_DIR"), logs = EnvOr("QV_LOG_DIR");
    ::setenv("QV_PREFS_DIR", (home + "/second-prefs").c_str(), 1);
    ::setenv("QV_LOG_DIR", (home + "/second-logs").c_str(), 1);
    const bool started = second.Start();
    ::setenv("QV_PREFS_DIR", prefs.c_str(), 1);
    ::setenv("QV_LOG_DIR", logs.c_str(), 1);
    ASSERT_TRUE(started);

    RunWithPage([&](LogPageView& page) {
        const std::string firstPort = "|(Status)|Port: " + std::to_string(m_Server.Port());
        ASSERT_TRUE(page.HasRowEndingWith(firstPort));
        QVControlPanelApp* panel = QVControlPanelApp::GetCurrent();
        panel->SetServerAddress(PreferenceText::FromUtf8(PanelTest::LoopbackAddress(second.Port())));
        panel->ConnectToServer();
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_FALSE(page.HasRowEndingWith(firstPort));
        EXPECT_TRUE(page.HasRowEndingWith("|(Status)|Port: " + std::to_string(second.Port())));
        ExpectNumberedFromOne(page);
    });
}

} // namespace
