// The log page in the running panel against the real server: refreshes that add only
// new lines (read off the GUI thread), the inserts that show once the delayed refresh
// runs, Clear, Save As byte for byte, a reloaded or rotated log, hostile client names,
// and failures told once with their reason. A second manager writes into the log as
// another administrator would; raw clients join as hostile copies would.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Platform/PlatformSpecialFolders.h"
#include "Projects/ControlPanel/InsertLogCommentDialog.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/QVPanelMemoryBudget.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/FakeManagement.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/StandardErrorCapture.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/EscapedText.h"
#include "Utils/ResId.h"
#include "Utils/TextEncodings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Page = QVLogPropertySheetPage;
using TestSupport::Control;

const int kReplySeconds = 5;
// Bounds on the product's work, for waits that end as soon as it is done: sized for the
// optimised build and scaled for this one (a large log's rows take the sanitizer build
// past a minute on a loaded machine).
// The delayed refresh after an insert comes two to four seconds after the click.
const int kInsertShowsMs = TestSupport::ScaledForBuild(15000);
// A load ends within its download's own time-outs, and a large log in a few seconds.
const int kLoadMs = TestSupport::ScaledForBuild(60000);
const int kLogTab = 4;
// A reloading server stops and starts again within this.
const int kReloadMs = TestSupport::ScaledForBuild(10000);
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

std::string ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// "line|address|message" per row, top to bottom, as a fresh list reads the bytes in
// one piece: what the page must show after any number of downloads.
std::vector<std::string> RowsReadAtOnce(const std::string& bytes)
{
    LogTableItemList items;
    std::vector<LogRow> rows;
    LogParseState state;
    ParseLogChunk(bytes.data(), bytes.size(), 0, 0, state, rows);
    items.Append(std::vector<unsigned char>(bytes.begin(), bytes.end()), std::move(rows), state);
    std::vector<std::string> shown;
    for (int row = 0; row < static_cast<int>(items.GetCount()); ++row)
    {
        std::string line;
        for (int column : {LOG_COLUMN_LINE, LOG_COLUMN_ADDRESS, LOG_COLUMN_MESSAGE})
        {
            Kel::String text;
            items.GetCellText(row, column, text);
            line += (column == LOG_COLUMN_LINE ? "" : "|") + ToUTF8(text);
        }
        shown.push_back(line);
    }
    return shown;
}

// The log page of the running panel, brought to the front.
class LogPageView
{
public:
    explicit LogPageView(QVControlPanelApp& panel) : m_Panel(panel.GetMainWindow())
    {
        m_Window = GetQWidget(panel.GetMainWindow());
        if (!m_Window)
            return;
        m_LogPage = dynamic_cast<Page*>(panel.GetMainWindow()->GetSheet()->GetPages()->GetAt(kLogTab));
        m_Page = m_Window->findChild<QWidget*>("IDD_LOGS_PAGE");
        ShowTab(kLogTab);
        m_Table = m_Page ? qobject_cast<QTableView*>(Control::Id(Page::IDC_LOG_TABLE).FindIn(m_Page)) : nullptr;
        Settle();
    }

    bool IsComplete() const { return m_Window && m_LogPage && m_Page && m_Table; }
    // Brings the tab at that position to the front.
    void ShowTab(int position)
    {
        if (auto* tabs = qobject_cast<QTabWidget*>(Control::Id(3).FindIn(m_Window)))
            tabs->setCurrentIndex(position);
        Settle();
    }
    QWidget* Window() const { return m_Window; }
    Page* LogPage() const { return m_LogPage; }
    QVPanelMemoryBudget& Budget() const { return m_Panel->GetMemoryBudget(); }
    QTableView* Table() const { return m_Table; }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(Control::Id(id).FindIn(m_Page)); }
    QLabel* StateLine() const { return qobject_cast<QLabel*>(Control::Id(Page::IDC_LOG_STATE_STATIC).FindIn(m_Page)); }
    std::string State() const
    {
        QLabel* label = StateLine();
        return label ? label->text().toStdString() : "<no state line>";
    }
    void Click(int id)
    {
        Button(id)->click();
        Settle();
    }
    // Waits until the loads have ended and their rows are in the table.
    bool WaitIdle() const
    {
        return TestSupport::PumpEventsUntil([&] { return !m_LogPage->IsLoading(); }, kLoadMs);
    }
    // Refresh, and what it brings shown. The page refreshes only while the panel's watch
    // finds the server answering, and on a loaded machine the watch's one-second wait
    // may run out: the click waits until the watch sees the server again, however late.
    void Refresh()
    {
        EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return m_Panel->IsRunning(); }, kLoadMs));
        Click(Page::IDC_REFRESH_LOG_BUTTON);
        EXPECT_TRUE(WaitIdle());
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
    int CountRowsContaining(const std::string& text) const
    {
        const std::vector<std::string> rows = Rows();
        return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                              [&](const std::string& row) { return row.find(text) != row.npos; }));
    }

private:
    QVControlPanelWindow* m_Panel;
    QWidget* m_Window = nullptr;
    Page* m_LogPage = nullptr;
    QWidget* m_Page = nullptr;
    QTableView* m_Table = nullptr;
};

// Every text the page's state line showed from its making on, each change once: looked
// at before each event the application delivers, so a text that stood for a single
// event is seen, whenever the test looks.
class StateLineHistory : public QObject
{
public:
    explicit StateLineHistory(const LogPageView& page) : m_Line(page.StateLine())
    {
        Look();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~StateLineHistory() override { QCoreApplication::instance()->removeEventFilter(this); }

    // How often the line turned to the text.
    int Count(int text)
    {
        Look();
        return static_cast<int>(std::count(m_Texts.begin(), m_Texts.end(), Text(text)));
    }
    // The spells of failure: each begins when the line turns to failing with no spell
    // open, and ends when it turns to recovered.
    int Spells(int failing, int recovered)
    {
        Look();
        int spells = 0;
        bool open = false;
        for (const std::string& text : m_Texts)
        {
            if (text == Text(failing) && !open)
                ++spells;
            open = (open || text == Text(failing)) && text != Text(recovered);
        }
        return spells;
    }
    bool eventFilter(QObject*, QEvent*) override
    {
        Look();
        return false;
    }

private:
    static std::string Text(int id) { return ToUTF8(LoadResIdString(ResId(id))); }
    void Look()
    {
        const std::string text = m_Line ? m_Line->text().toStdString() : "<no state line>";
        if (m_Texts.empty() || m_Texts.back() != text)
            m_Texts.push_back(text);
    }

    QPointer<QLabel> m_Line;
    std::vector<std::string> m_Texts;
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

// A comment of that many lines, each "<stem> <n>".
std::string ManyLines(const std::string& stem, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "\n" : "") + stem + " " + std::to_string(i);
    return text;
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
            ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return page.RowCount() > 0; }, kInsertShowsMs));
            ASSERT_TRUE(page.WaitIdle());
            test(page);
        });
    }

    // Tells the page the server answers, as the monitor would, and waits for the load
    // that starts.
    static void Revive(LogPageView& page)
    {
        page.LogPage()->OnServerStateChanged(true);
        EXPECT_TRUE(page.WaitIdle());
        Settle();
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    TestSupport::DialogResponder m_Dialogs;
    TestSupport::AlertResponder m_Alerts;
};

TEST_F(LogPage, RefreshesAddOnlyTheNewLinesAsReadingTheWholeLogWould)
{
    RunWithPage([&](LogPageView& page) {
        ExpectNumberedFromOne(page);
        const std::vector<std::string> first = page.Rows();

        // Nothing new: nothing added.
        page.Refresh();
        EXPECT_EQ(first, page.Rows());

        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("written elsewhere").IsError());
        page.Refresh();
        page.Refresh();
        const std::vector<std::string> rows = page.Rows();
        ASSERT_GT(rows.size(), first.size());
        EXPECT_EQ(first, std::vector<std::string>(rows.begin(), rows.begin() + first.size()));
        EXPECT_EQ(std::to_string(rows.size()) + "|(Comment)|written elsewhere", rows.back());
        EXPECT_EQ(1, page.CountRowsContaining("written elsewhere"));
        ExpectNumberedFromOne(page);
        EXPECT_TRUE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        // Read in pieces off the GUI thread, the rows and the text are the whole log's.
        EXPECT_EQ(TestSupport::QuorvisServerRunner::LogText(), page.LogPage()->GetItems().GetText());
        EXPECT_EQ(RowsReadAtOnce(TestSupport::QuorvisServerRunner::LogText()), rows);
        EXPECT_EQ("", page.State());
    });
}

TEST_F(LogPage, InsertsShowOnceTheDelayedRefreshRuns)
{
    RunWithPage([&](LogPageView& page) {
        // The log the server starts ends with a separator: a mark there adds no row.
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("to mark").IsError());
        page.Refresh();
        ASSERT_TRUE(page.LastRowIs(std::to_string(page.RowCount()) + "|(Comment)|to mark"));
        const int before = page.RowCount();
        page.Click(Page::IDC_MARK_BUTTON);
        // Not read yet: the refresh waits for the server to write.
        EXPECT_EQ(before, page.RowCount());
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return page.RowCount() > before; }, kInsertShowsMs));
        EXPECT_EQ(std::to_string(before + 1) + "|" + kMarkerAddress + "|" + std::string(52, '-'), page.Rows().back());

        // Two lines, two rows; the separator the server writes first makes no second
        // marker in a row.
        m_Dialogs.Answer()
            .SetText(Control::Id(InsertLogCommentDialog::IDC_LOG_COMMENT), "first line\nsecond: part")
            .Click(Control::Text("OK"));
        page.Click(Page::IDC_COMMENT_BUTTON);
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return page.HasRowEndingWith("part"); }, kInsertShowsMs));
        const std::vector<std::string> rows = page.Rows();
        ASSERT_EQ(static_cast<size_t>(before + 3), rows.size());
        EXPECT_EQ(std::to_string(before + 2) + "|(Comment)|first line", rows[before + 1]);
        EXPECT_EQ(std::to_string(before + 3) + "|(Comment)|second: part", rows[before + 2]);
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
        page.Refresh();
        EXPECT_EQ(rows, page.Rows());
    });
}

// A comment shows whole and as a comment, whatever it holds; a status row only comes
// from the status block the server writes, and the server's own notes are its own.
TEST_F(LogPage, CommentsShowWholeAndTheServersNotesAsItsOwn)
{
    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("two: colons: here\nPort: 1234\nClients Allowed: forged").IsError());
        ASSERT_TRUE(other.Client().SetTimeout(201));
        ASSERT_FALSE(other.Client().LogStatus().IsError());
        page.Refresh();
        const int rows = page.RowCount();
        std::vector<std::string> shown = page.Rows();
        auto row = [&](int fromEnd) { return shown[static_cast<size_t>(rows - fromEnd)]; };
        const std::string port = std::to_string(m_Server.Port());
        // The status block's rows come last: Port, the four lists, its separator.
        ASSERT_GE(rows, 10);
        EXPECT_EQ(std::to_string(rows - 5) + "|(Status)|Port: " + port, row(6));
        EXPECT_EQ(std::to_string(rows - 4) + "|(Status)|Clients Allowed: 127.0.0.1, *.*.*.*", row(5));
        EXPECT_EQ(std::to_string(rows - 7) + "|(Server)|Timeout set to 201", row(8));
        EXPECT_EQ(std::to_string(rows - 8) + "|(Comment)|Clients Allowed: forged", row(9));
        EXPECT_EQ(std::to_string(rows - 9) + "|(Comment)|Port: 1234", row(10));
        EXPECT_EQ(std::to_string(rows - 10) + "|(Comment)|two: colons: here", row(11));
        EXPECT_EQ(0, page.CountRowsContaining("(Status)|Port: 1234"));
        EXPECT_EQ(0, page.CountRowsContaining("(Comment)|Timeout"));
        EXPECT_EQ(RowsReadAtOnce(TestSupport::QuorvisServerRunner::LogText()), shown);
        page.Table()->scrollToBottom();
        Settle();
        PanelTest::SaveScreenshot(page.Window(), "ControlPanel-log-comments-notes-status");
    });
}

// The page asks again for the last line it holds; one with bytes beyond ASCII is found
// again as it came, so the log is not taken for another one and read again whole.
TEST_F(LogPage, TheLastLineHeldIsFoundAgainWhateverItsBytes)
{
    OtherManager other(m_Server.Port());
    ASSERT_FALSE(other.Client().LogComment("Grüße, 日本").IsError());
    QVLogLoader::Result whole;
    whole.request.server = QVServerAddress("127.0.0.1", m_Server.Port());
    QVLogLoader::Load(whole);
    ASSERT_FALSE(whole.error.IsError());
    const std::string bytes(whole.bytes.begin(), whole.bytes.end());
    const std::string last = bytes.substr(bytes.rfind('\n', bytes.size() - 2) + 1, std::string::npos);
    ASSERT_NE(std::string::npos, last.find("Grüße")) << last;

    QVLogLoader::Result again;
    again.request = whole.request;
    again.request.firstLine = whole.lines;
    again.request.checkFirstLine = true;
    again.request.expectedFirstLine = last.substr(0, last.size() - 1);
    QVLogLoader::Load(again);
    ASSERT_FALSE(again.error.IsError());
    EXPECT_FALSE(again.logChanged);
    EXPECT_EQ(1, again.lines);
    EXPECT_TRUE(again.rows.empty());
}

TEST_F(LogPage, ClearStartsAgainFromTheFirstLineAndDisablesSaveAs)
{
    RunWithPage([&](LogPageView& page) {
        EXPECT_TRUE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        page.Click(Page::IDC_CLEAR_LOG_BUTTON);
        ASSERT_TRUE(page.WaitIdle());
        EXPECT_EQ(0, page.RowCount());
        EXPECT_FALSE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        EXPECT_TRUE(page.Button(Page::IDC_CLEAR_LOG_BUTTON)->isEnabled());

        // The cleared log holds the server's status block.
        page.Refresh();
        ASSERT_GT(page.RowCount(), 0);
        ExpectNumberedFromOne(page);
        EXPECT_TRUE(page.HasRowEndingWith("|(Status)|Port: " + std::to_string(m_Server.Port())));
        EXPECT_TRUE(page.Button(Page::IDC_SAVE_LOG_AS_BUTTON)->isEnabled());
        EXPECT_EQ(TestSupport::QuorvisServerRunner::LogText(), page.LogPage()->GetItems().GetText());
    });
}

// Save As offers text files, opens in the Desktop or else the home folder, and writes
// the server's log as downloaded, byte for byte, whatever the number of refreshes.
TEST_F(LogPage, SaveAsWritesTheServersLogByteForByteUnderTheTxtName)
{
    const QDir home(QString::fromStdString(Platform::GetHomeFolder()));
    auto chooseFile = [&](const QString& name) {
        m_Dialogs.Answer().Run([&home, name](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(home.filePath(name));
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    auto contents = [&](const QString& name) { return ReadFile(home.filePath(name).toStdString()); };
    auto writeFile = [&](const QString& name, const char* text) {
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Records where the dialog opens and what it offers, then cancels.
    auto look = [&](QString& folder, QStringList& filters) {
        m_Dialogs.Answer().Run([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            folder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            static_cast<QDialog*>(dialog)->reject();
        });
    };

    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        for (const char* comment : {"Grüße, 日本", "second\ncomment", "third"})
        {
            ASSERT_FALSE(other.Client().LogComment(comment).IsError());
            page.Refresh();
        }
        ASSERT_TRUE(page.HasRowEndingWith("|(Comment)|Grüße, 日本"));

        // No Desktop: the home folder; once there is one, the Desktop.
        QString folder;
        QStringList filters;
        look(folder, filters);
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        EXPECT_EQ(home.absolutePath(), folder);
        EXPECT_EQ(QStringList{"Text files (*.txt)"}, filters);
        ASSERT_TRUE(home.mkdir("Desktop"));
        look(folder, filters);
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        EXPECT_EQ(home.filePath("Desktop"), folder);

        chooseFile("x.log");
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        const std::string saved = contents("x.txt");
        EXPECT_EQ(TestSupport::QuorvisServerRunner::LogText(), saved);
        EXPECT_FALSE(home.exists("x.log"));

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
    });
}

// A save that cannot be written says why, and the file it would replace stays.
TEST_F(LogPage, ASaveThatFailsSaysWhyAndKeepsTheFileItWouldReplace)
{
    const QDir home(QString::fromStdString(Platform::GetHomeFolder()));
    auto chooseFile = [&](const QString& path) {
        m_Dialogs.Answer().Run([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Replacing is what the case is about: the dialog need not ask.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    RunWithPage([&](LogPageView& page) {
        {
            QFile notAFolder(home.filePath("plain"));
            ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
        }
        const struct
        {
            const char* name;
            QString path;
            // The file size allowed while saving; 0 for no limit.
            rlim_t sizeLimit;
        } cases[] = {
            {"a file where the folder should be", home.filePath("plain/log.txt"), 0},
            {"a file system that takes only a few bytes", home.filePath("old.txt"), 16},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            QFile old(home.filePath("old.txt"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();

            chooseFile(c.path);
            m_Alerts.AnswerWith("OK");
            rlimit before{};
            ::getrlimit(RLIMIT_FSIZE, &before);
            // A write past the limit fails with its error instead of a signal.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (c.sizeLimit > 0)
            {
                rlimit limited = before;
                limited.rlim_cur = c.sizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limited);
            }
            page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, oldHandler);

            ASSERT_FALSE(m_Alerts.Seen().empty());
            const std::string shown = m_Alerts.Seen().back().texts.back();
            const std::string sentence = "The log could not be saved as \"" + c.path.toStdString() + "\".";
            EXPECT_EQ(0u, shown.find(sentence + "\n")) << shown;
            EXPECT_GT(shown.size(), sentence.size() + 1) << "no reason given";
            EXPECT_EQ("old", ReadFile(home.filePath("old.txt").toStdString()));
        }
    });
}

TEST_F(LogPage, ReloadedServerStartsTheRowsOver)
{
    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("before the reload").IsError());
        page.Refresh();
        ASSERT_TRUE(page.HasRowEndingWith("before the reload"));
        // An uptime the reload can go below.
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return other.Uptime() >= 2; }, 10000));
        QuorvisManager* manager = QVControlPanelApp::GetCurrent()->GetManager();
        manager->Refresh(kReplySeconds);
        page.Refresh();

        ASSERT_TRUE(m_Server.Signal(SIGHUP));
        ASSERT_TRUE(m_Server.WaitForStdout("Restarting server", kReloadMs));
        ASSERT_TRUE(m_Server.WaitServing());
        // A manager of the new server's time.
        OtherManager after(m_Server.Port());
        const int uptime = after.Uptime();
        ASSERT_TRUE(uptime >= 0 && uptime < 2) << uptime;
        ASSERT_FALSE(after.Client().LogComment("after the reload").IsError());
        manager->Refresh(kReplySeconds);
        page.Refresh();
        EXPECT_FALSE(page.HasRowEndingWith("before the reload"));
        EXPECT_TRUE(page.HasRowEndingWith("after the reload"));
        ExpectNumberedFromOne(page);
    });
}

// Another manager's Clear: the line the page holds last is no longer where it was, so
// the page reads the new log from its start instead of going on in the middle of it.
TEST_F(LogPage, AnotherManagersClearIsNoticedAndTheNewLogReadWhole)
{
    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment(ManyLines("filler", 5)).IsError());
        page.Refresh();
        ASSERT_TRUE(page.HasRowEndingWith("filler 4"));

        // The new log grows past the line the page asks for next.
        ASSERT_FALSE(other.Client().ClearLog().IsError());
        ASSERT_FALSE(other.Client().LogComment(ManyLines("after the other clear", 20)).IsError());
        page.Refresh();
        EXPECT_EQ(0, page.CountRowsContaining("filler"));
        EXPECT_TRUE(page.LastRowIs(std::to_string(page.RowCount()) + "|(Comment)|after the other clear 19"));
        EXPECT_EQ(1, page.CountRowsContaining("after the other clear 0"));
        EXPECT_EQ(TestSupport::QuorvisServerRunner::LogText(), page.LogPage()->GetItems().GetText());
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
        ASSERT_TRUE(PanelTest::SwitchServer(*panel, PanelTest::LoopbackAddress(second.Port())));
        page.Refresh();
        EXPECT_FALSE(page.HasRowEndingWith(firstPort));
        EXPECT_TRUE(page.HasRowEndingWith("|(Status)|Port: " + std::to_string(second.Port())));
        ExpectNumberedFromOne(page);
    });
}

// Clients whose names would hide their lines, forge others or run on for pages: each
// line shows, escaped as the server wrote it, and only the server's own note of a
// download stays out.
TEST_F(LogPage, HostileClientNamesShowAsTheLogHoldsThem)
{
    const std::string decoy = "Sending log file data, length: 1, lines: 1";
    const std::vector<std::string> names = {
        decoy,
        "line\nbreak (1) : 10.0.0.1(5) : forged",
        "c1 \xC2\x85 esc \x1B[31m red",
        "bidi \xE2\x80\xAE"
        "desrever\xE2\x80\xAC and \xE2\x81\xA6isolate\xE2\x81\xA9",
        std::string(4000, 'n'),
    };
    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        // The server then notes every download.
        ASSERT_TRUE(other.Client().SetVerbosity(2));
        std::vector<std::unique_ptr<TestSupport::RawUdpPeer>> clients;
        for (const std::string& name : names)
        {
            // An address each: the server limits repeated lines per address.
            clients.push_back(
                std::make_unique<TestSupport::RawUdpPeer>("127.0.0." + std::to_string(10 + clients.size())));
            std::vector<std::string> start = TestSupport::SessionStartMessage("NOID");
            start[8] = name;
            ASSERT_FALSE(clients.back()->Ask(start, m_Server.Endpoint(), QVTag::SessionReply, 5000).empty());
        }
        page.Refresh();
        page.Refresh();

        for (size_t i = 0; i < names.size(); ++i)
        {
            SCOPED_TRACE(i);
            const std::string address = "|" + clients[i]->Ip() + "|";
            const std::string shownName = EscapeControlCharacters(names[i].substr(0, 60));
            int requests = 0;
            for (const std::string& row : page.Rows())
                if (row.find(address + "Client add request") != row.npos && row.find(shownName) != row.npos)
                    ++requests;
            EXPECT_EQ(1, requests) << shownName;
            EXPECT_EQ(1, page.CountRowsContaining(address + "New client at this address"));
        }
        // The server's own notes of the downloads (about the panel's address) stay out.
        EXPECT_NE(std::string::npos, TestSupport::QuorvisServerRunner::LogText().find(") : Sending log file data"));
        EXPECT_EQ(0, page.CountRowsContaining("|Sending log file data"));
        // The rows are the log as the page last read it. The server polls the new clients
        // when it will, so the log may have grown since, but only at its end.
        const std::string read = page.LogPage()->GetItems().GetText();
        EXPECT_EQ(0u, TestSupport::QuorvisServerRunner::LogText().rfind(read, 0));
        EXPECT_EQ(RowsReadAtOnce(read), page.Rows());

        // Every time shows whole: the column holds the widest the format gives.
        QTableView* view = page.Table();
        const QFontMetrics metrics(view->font());
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int row = 0; row < page.RowCount(); ++row)
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(page.Cell(row, LOG_COLUMN_TIME))) + 2 * margin,
                      view->columnWidth(LOG_COLUMN_TIME))
                << page.Cell(row, LOG_COLUMN_TIME);
        // Neither the Time nor the Client Address title is cut.
        for (int column : {LOG_COLUMN_TIME, LOG_COLUMN_ADDRESS})
            EXPECT_LE(view->horizontalHeader()->sectionSizeHint(column), view->columnWidth(column)) << column;
        EXPECT_LE(metrics.horizontalAdvance("255.255.255.255") + 2 * margin, view->columnWidth(LOG_COLUMN_ADDRESS));
        PanelTest::SaveScreenshot(page.Window(), "ControlPanel-log-hostile-names");
    });
}

// New rows keep a view that showed the last row at the bottom; one scrolled elsewhere
// stays where it was.
TEST_F(LogPage, NewRowsKeepTheViewAtTheBottomOnlyWhenItWasThere)
{
    RunWithPage([&](LogPageView& page) {
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment(ManyLines("first", 60)).IsError());
        page.Refresh();
        QScrollBar* bar = page.Table()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        page.Table()->scrollToBottom();
        Settle();

        ASSERT_FALSE(other.Client().LogComment(ManyLines("second", 5)).IsError());
        page.Refresh();
        EXPECT_EQ(bar->maximum(), bar->value());
        const QModelIndex last = page.Table()->model()->index(page.RowCount() - 1, LOG_COLUMN_MESSAGE);
        EXPECT_TRUE(page.Table()->viewport()->rect().contains(page.Table()->visualRect(last)));

        bar->setValue(3);
        Settle();
        ASSERT_FALSE(other.Client().LogComment(ManyLines("third", 5)).IsError());
        page.Refresh();
        ASSERT_TRUE(page.HasRowEndingWith("third 4"));
        EXPECT_EQ(3, bar->value());
    });
}

// A download that fails is told once with its reason, however often the page tries
// again; the state line says so meanwhile, and says when the log can be read again.
TEST_F(LogPage, AFailingDownloadIsToldOnceAndItsRecoverySaid)
{
    RunWithPage([&](LogPageView& page) {
        const uint16_t port = m_Server.Port();
        // Behind another tab the page neither refreshes on its own nor tells a failure.
        page.ShowTab(0);
        m_Server.Stop();
        // The panel's own watch of the server tells the page of the stop once; a page
        // told later, while a load runs, would rightly keep the failure to itself.
        QVControlPanelWindow* window = QVControlPanelApp::GetCurrent()->GetMainWindow();
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return window->IsKnown() && !window->IsRunning(); }, kLoadMs));
        // What a download from the server that went away answers, found meanwhile.
        auto expected = std::async(std::launch::async, [port] {
            std::vector<unsigned char> bytes;
            return QuorvisManagerClient(QVServerAddress("127.0.0.1", port)).ReceiveLog(1, bytes);
        });
        // Behind another tab the failure waits to be told: the state line says it.
        Revive(page);
        EXPECT_TRUE(m_Alerts.Seen().empty());
        EXPECT_EQ(ToUTF8(LoadResIdString(ResId(Page::kReadFailedText))), page.State());

        page.ShowTab(kLogTab);
        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-log-read-failed"); })
            .Click(Control::Text("OK"));
        Revive(page);
        const Error error = expected.get();
        ASSERT_TRUE(error.IsError());
        ASSERT_EQ(1u, m_Alerts.Seen().size());
        EXPECT_EQ(ToUTF8(Page::DescribeFailure(Page::kReadFailedAlert, error)), m_Alerts.Seen().back().texts.back());
        // It was the server that did not answer.
        EXPECT_EQ(std::string::npos, m_Alerts.Seen().back().texts.back().find("client"));
        EXPECT_EQ(ToUTF8(LoadResIdString(ResId(Page::kReadFailedText))), page.State());
        PanelTest::SaveScreenshot(page.Window(), "ControlPanel-log-read-failing");
        const std::vector<std::string> kept = page.Rows();
        EXPECT_FALSE(kept.empty());

        // Failing again: nothing more is told (the responder has no answer left).
        Revive(page);
        EXPECT_EQ(1u, m_Alerts.Seen().size());
        EXPECT_EQ(kept, page.Rows());

        // Back on its port, the server's new log is read whole and the page says so once.
        // The panel's watch tells the page the server answers, however late it sees it
        // (it may start the rows over, the server's uptime being lower); the page's own
        // refreshes may read the log before it does. A later refresh may then say it
        // reads (a slow machine) and take the line back to its rest: the history shows
        // the recovery said.
        StateLineHistory history(page);
        m_Server.SetPort(port);
        ASSERT_TRUE(m_Server.Start({"-D"}));
        ASSERT_TRUE(TestSupport::PumpEventsUntil(
            [&] { return window->IsRunning() && !page.LogPage()->IsLoading() && history.Count(Page::kRecoveredText); },
            kLoadMs));
        EXPECT_EQ(1, history.Count(Page::kRecoveredText));
        EXPECT_EQ(1u, m_Alerts.Seen().size());
        EXPECT_EQ(TestSupport::QuorvisServerRunner::LogText(), page.LogPage()->GetItems().GetText());
        ExpectNumberedFromOne(page);
    });
}

// A Mark, Status, Comment or Clear that the server never acknowledges says which
// failed and why (whom the panel waited for), in an alert and on standard error, and
// Clear keeps the rows.
TEST_F(LogPage, AFailedInsertOrClearSaysWhichAndWhyAndClearKeepsTheRows)
{
    RunWithPage([&](LogPageView& page) {
        const uint16_t port = m_Server.Port();
        m_Server.Stop();
        // What a request to the server that went away answers, found meanwhile.
        auto expected = std::async(
            std::launch::async, [port] { return QuorvisManagerClient(QVServerAddress("127.0.0.1", port)).LogMark(); });
        const std::vector<std::string> rows = page.Rows();
        // Behind another tab the page does not refresh on its own: only the requests
        // under test go to the server while it is away.
        page.ShowTab(0);
        // No answer is no failure: each says that none came, and that the server may
        // still carry it out.
        const struct
        {
            int button;
            const char* sentence;
        } cases[] = {
            {Page::IDC_MARK_BUTTON, "Mark: no answer within 5 s; the Quorvis may still carry it out.\n"},
            {Page::IDC_STATUS_BUTTON, "Status: no answer within 5 s; the Quorvis may still carry it out.\n"},
            {Page::IDC_COMMENT_BUTTON, "Comment: no answer within 5 s; the Quorvis may still carry it out.\n"},
            {Page::IDC_CLEAR_LOG_BUTTON, "Clear: no answer within 5 s; the Quorvis may still carry it out.\n"},
        };
        TestSupport::StandardErrorCapture standardError;
        for (const auto& c : cases)
        {
            if (c.button == Page::IDC_COMMENT_BUTTON)
                m_Dialogs.Answer()
                    .SetText(Control::Id(InsertLogCommentDialog::IDC_LOG_COMMENT), "unheard")
                    .Click(Control::Text("OK"));
            m_Alerts.AnswerWith("OK");
            page.Click(c.button);
        }
        // They run one after the other, off the GUI thread.
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return m_Alerts.Seen().size() == 4; }, kLoadMs));
        ASSERT_TRUE(page.WaitIdle());
        const Error error = expected.get();
        ASSERT_TRUE(error.IsError());
        const std::string said = standardError.Text();
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            const std::string shown = m_Alerts.Seen()[i].texts.back();
            EXPECT_EQ(0u, shown.find(std::string(cases[i].sentence) + "The Quorvis did not answer. E" +
                                     std::to_string(error.GetCode()) + "\n"))
                << shown;
            EXPECT_NE(std::string::npos, shown.find(ToUTF8(error.GetDetail()))) << shown;
            EXPECT_NE(std::string::npos, said.find(shown + "\n")) << said;
        }
        EXPECT_EQ(rows, page.Rows());
    });
}

// Mark, Status, Comment and Clear never hold the window: with the server paused, a
// Mark leaves the event loop running at once, and shows when the server goes on.
TEST_F(LogPage, InsertsRunBesideTheWindow)
{
    RunWithPage([&](LogPageView& page) {
        const int before = page.RowCount();
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("to mark").IsError());
        page.Refresh();
        ASSERT_TRUE(m_Server.Signal(SIGSTOP));
        // A Mark waiting on the GUI thread would run an alert there before this returns
        // (the responder has no answer for one).
        page.Click(Page::IDC_MARK_BUTTON);
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        Settle();
        const bool waiting = page.LogPage()->IsLoading();
        ASSERT_TRUE(m_Server.Signal(SIGCONT));
        EXPECT_TRUE(turned);
        EXPECT_TRUE(waiting);
        ASSERT_TRUE(TestSupport::PumpEventsUntil(
            [&] { return page.HasRowEndingWith(std::string(52, '-')) && page.RowCount() > before + 1; },
            kInsertShowsMs));
        EXPECT_TRUE(m_Alerts.Seen().empty());
    });
}

// The page keeps a bounded window of the log: past it the oldest lines go, the state
// line says from which row and line the rows start, and Save As saves what is kept
// and says where it starts. (A window of 60 rows stands for the page's own.)
TEST_F(LogPage, OlderLinesAreDroppedPastTheWindowAndSaveAsSaysWhereItStarts)
{
    const QDir home(QString::fromStdString(Platform::GetHomeFolder()));
    RunWithPage([&](LogPageView& page) {
        const size_t kRows = 60;
        page.LogPage()->SetKeptBounds(kRows, LogTableItemList::kMaxKeptBytes);
        OtherManager other(m_Server.Port());
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_FALSE(other.Client().LogComment(ManyLines("batch " + std::to_string(i), 30)).IsError());
            page.Refresh();
        }
        const LogTableItemList& items = page.LogPage()->GetItems();
        ASSERT_GT(items.GetDroppedRows(), 0u);
        EXPECT_LE(static_cast<size_t>(page.RowCount()), kRows);
        EXPECT_EQ(items.GetCount(), static_cast<size_t>(page.RowCount()));
        EXPECT_TRUE(
            page.LastRowIs(std::to_string(items.GetDroppedRows() + items.GetCount()) + "|(Comment)|batch 2 29"));
        EXPECT_EQ(std::to_string(items.GetDroppedRows() + 1), page.Cell(0, LOG_COLUMN_LINE));
        EXPECT_EQ(0, page.CountRowsContaining("batch 0 "));
        const std::string state = page.State();
        EXPECT_EQ("Older lines were dropped: the rows start at row " + std::to_string(items.GetDroppedRows() + 1) +
                      " (line " + std::to_string(items.GetFirstKeptLine()) + " of the server's log).",
                  state);
        // What is kept is the log from that line on.
        const std::string log = TestSupport::QuorvisServerRunner::LogText();
        size_t at = 0;
        for (uint64_t line = 1; line < items.GetFirstKeptLine(); ++line)
            at = log.find('\n', at) + 1;
        EXPECT_TRUE(log.substr(at) == items.GetText()) << "the kept text is not the log's end";
        page.Table()->scrollToBottom();
        Settle();
        PanelTest::SaveScreenshot(page.Window(), "ControlPanel-log-older-lines-dropped");

        m_Dialogs.Answer().Run([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(home.filePath("kept.txt"));
            static_cast<QDialog*>(dialog)->accept();
        });
        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-log-saved-from-line"); })
            .Click(Control::Text("OK"));
        page.Click(Page::IDC_SAVE_LOG_AS_BUTTON);
        EXPECT_TRUE(ReadFile(home.filePath("kept.txt").toStdString()) == items.GetText());
        ASSERT_EQ(1u, m_Alerts.Seen().size());
        EXPECT_EQ("The page keeps only the newest lines of the log: the file saved starts at line " +
                      std::to_string(items.GetFirstKeptLine()) + " of the server's log (row " +
                      std::to_string(items.GetDroppedRows() + 1) + ").",
                  m_Alerts.Seen()[0].texts.back());

        // The clients table takes half of what the log's window had (the bound made
        // smaller stands for it): the older half goes at once, no refresh asked.
        const uint64_t droppedBefore = items.GetDroppedRows();
        page.Budget().SetDataBytes(QVPanelMemoryBudget::kLogWindowBytes / 2);
        ASSERT_TRUE(page.WaitIdle());
        Settle();
        EXPECT_LE(items.GetCount(), kRows / 2);
        EXPECT_GT(items.GetDroppedRows(), droppedBefore);
        EXPECT_EQ(items.GetCount(), static_cast<size_t>(page.RowCount()));
        EXPECT_TRUE(
            page.LastRowIs(std::to_string(items.GetDroppedRows() + items.GetCount()) + "|(Comment)|batch 2 29"));
        EXPECT_EQ("Older lines were dropped: the rows start at row " + std::to_string(items.GetDroppedRows() + 1) +
                      " (line " + std::to_string(items.GetFirstKeptLine()) + " of the server's log).",
                  page.State());
        page.Budget().SetDataBytes(QVPanelMemoryBudget::kDataBytes);

        // Clear starts a whole log again.
        page.Click(Page::IDC_CLEAR_LOG_BUTTON);
        ASSERT_TRUE(page.WaitIdle());
        page.Refresh();
        EXPECT_EQ(0u, page.LogPage()->GetItems().GetDroppedRows());
        EXPECT_EQ("", page.State());
        ExpectNumberedFromOne(page);
    });
}

// A server that trickles its log (a frame header, then a byte every 4 s) holds no load
// for good: once the panel manages another server, that one's log is asked for and
// shown, and the panel quits at once (the stuck request is ended, not waited for).
TEST_F(LogPage, ATricklingLogHoldsNeitherTheNextServersLogNorTheQuit)
{
    TestSupport::FakeQuorvisServer trickling;
    TestSupport::FakeManagement management(trickling);
    std::unique_ptr<TestSupport::RawTcpListener> listener;
    std::unique_ptr<TestSupport::RawTcpStream> link;
    std::atomic<bool> stop{false};
    std::thread trickle;
    trickling.Script(QVTag::OpenStreamLinkRequest,
                     [&](TestSupport::FakeQuorvisServer& self, const TestSupport::Datagram& request) {
                         if (link)
                             return;
                         listener = std::make_unique<TestSupport::RawTcpListener>(self.Endpoint().ip, self.Port());
                         self.SendTo(request.from, {QVTag::Acknowledgement, "0"});
                         link = listener->Accept(kReplySeconds * 1000);
                         listener.reset();
                     });
    trickling.Script(QVTag::SendLogRequest, [&](TestSupport::FakeQuorvisServer&, const TestSupport::Datagram&) {
        if (!link || trickle.joinable())
            return;
        // A frame of 64 MiB announced, then a byte every 4 s.
        const std::string header = {'M', 'U', 'L', 'T', '\x04', '\0', '\0', '\0'};
        link->SendAll(header);
        trickle = std::thread([&] {
            for (int tick = 1; !stop; ++tick)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (tick % 40 == 0)
                    link->SendAll("x");
            }
        });
    });
    PanelTest::StoreServer(trickling.AddressText());
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        LogPageView page(panel);
        ASSERT_TRUE(page.IsComplete());
        ASSERT_TRUE(TestSupport::PumpEventsUntil(
            [&] { return page.State() == ToUTF8(LoadResIdString(ResId(Page::kLoadingText))); }, kLoadMs));
        panel.SetServerAddress(PreferenceText::FromUtf8(PanelTest::LoopbackAddress(m_Server.Port())));
        panel.ConnectToServer();
        page.Refresh();
        EXPECT_TRUE(page.HasRowEndingWith("|(Status)|Port: " + std::to_string(m_Server.Port())));
        EXPECT_TRUE(m_Alerts.Seen().empty());
        // The next load is the real server's again, and stuck: the quit ends it.
        panel.SetServerAddress(PreferenceText::FromUtf8(trickling.AddressText()));
        panel.ConnectToServer();
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
    });
    stop = true;
    if (trickle.joinable())
        trickle.join();
}

// A large download: its rows join the table in slices while the window goes on, and
// the line under the table says how far it is; then it says nothing more.
TEST_F(LogPage, ALargeLogJoinsTheTableInSlicesAndSaysHowFar)
{
    // Comments of as many one-letter lines as a datagram holds.
    std::string lines;
    for (int i = 0; i < 1900; ++i)
        lines += i ? "\na" : "a";
    const int kComments = 100;
    RunWithPage([&](LogPageView& page) {
        TestSupport::RawUdpPeer writer;
        for (int i = 0; i < kComments; ++i)
        {
            writer.Send({QVTag::LogCommentRequest, lines}, m_Server.Endpoint());
            TestSupport::Datagram ack;
            ASSERT_TRUE(writer.ReceiveTag(QVTag::Acknowledgement, ack, kReplySeconds * 1000));
        }
        const int before = page.RowCount();
        page.Click(Page::IDC_REFRESH_LOG_BUTTON);
        std::vector<int> counts;
        std::vector<std::string> states;
        ASSERT_TRUE(TestSupport::PumpEventsUntil(
            [&] {
                counts.push_back(page.RowCount());
                states.push_back(page.State());
                return !page.LogPage()->IsLoading();
            },
            kLoadMs));
        Settle();
        const int total = page.RowCount();
        EXPECT_EQ(RowsReadAtOnce(TestSupport::QuorvisServerRunner::LogText()).size(), static_cast<size_t>(total));
        EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [&](int n) { return n > before && n < total; }))
            << "all rows came at once";
        const std::string counted = " of " + std::to_string(total) + " rows";
        EXPECT_TRUE(std::any_of(states.begin(), states.end(), [&](const std::string& state) {
            return state.rfind("Showing the log: ", 0) == 0 && state.size() > counted.size() &&
                   state.compare(state.size() - counted.size(), counted.size(), counted) == 0;
        }));
        EXPECT_EQ("", page.State());
    });
}

// The log rotates at 32 MB while the page refreshes: the page goes on with the lines of
// the moved-aside file and then those of the new one, each once and in order. The page
// keeps a bounded window: its rows are the last of the rows of the whole log, numbered
// as in it, and its text the whole log's end from the line they start with.
TEST_F(LogPage, EveryLineShowsOnceAcrossARotation)
{
    // As long as a datagram allows, written in bursts the server's buffer holds.
    const std::string comment(4000, 'r');
    const int kBurst = 64;
    // The page reads on every so many bursts, as its timer would: each download stays
    // a few MB, however slow the machine.
    const int kBurstsPerRefresh = 32;
    const std::string rotated = TestSupport::QuorvisServerRunner::LogPath() + ".1";
    // Ends the tries of a page that never shows the whole log; each try waits for what it
    // waits on, however slow the machine.
    const auto kMostTries = std::chrono::minutes(10);
    // A download a busy machine made fail is told once per spell of failures: answers
    // for more spells than a run sees.
    const int kMostSpells = 10;
    for (int i = 0; i < kMostSpells; ++i)
        m_Alerts.AnswerWith("OK");
    RunWithPage([&](LogPageView& page) {
        StateLineHistory history(page);
        OtherManager other(m_Server.Port());
        ASSERT_FALSE(other.Client().LogComment("before the rotation").IsError());
        page.Refresh();
        ASSERT_TRUE(page.HasRowEndingWith("before the rotation"));

        TestSupport::RawUdpPeer writer;
        // Ends on the rotation; the bound only stops a server that never rotates.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        for (int bursts = 1;
             !QFile::exists(QString::fromStdString(rotated)) && std::chrono::steady_clock::now() < deadline; ++bursts)
        {
            for (int i = 0; i < kBurst; ++i)
                writer.Send({QVTag::LogCommentRequest, comment}, m_Server.Endpoint());
            // Each burst acknowledged (a lost datagram only costs its wait).
            TestSupport::Datagram ack;
            for (int i = 0; i < kBurst && writer.ReceiveTag(QVTag::Acknowledgement, ack, kReplySeconds * 1000); ++i)
            {
            }
            if (bursts % kBurstsPerRefresh == 0)
                page.Refresh();
        }
        ASSERT_TRUE(QFile::exists(QString::fromStdString(rotated)));
        ASSERT_FALSE(other.Client().LogComment("after the rotation").IsError());
        // The flooded server may have kept the panel's watch waiting past its second: each
        // refresh waits until the watch sees it again, and one the watch missed once more
        // meanwhile brings nothing. A download a busy machine made fail leaves the next
        // refresh to read the log again, which must show every line once all the same.
        const auto triesEnd = std::chrono::steady_clock::now() + kMostTries;
        const auto showsTheEnd = [&] {
            return page.HasRowEndingWith("after the rotation") &&
                   page.State() != ToUTF8(LoadResIdString(ResId(Page::kReadFailedText)));
        };
        while (!showsTheEnd() && std::chrono::steady_clock::now() < triesEnd)
            page.Refresh();
        ASSERT_TRUE(showsTheEnd());

        const std::string whole = ReadFile(rotated) + TestSupport::QuorvisServerRunner::LogText();
        const LogTableItemList& items = page.LogPage()->GetItems();
        size_t at = 0;
        for (uint64_t line = 1; line < items.GetFirstKeptLine(); ++line)
            at = whole.find('\n', at) + 1;
        EXPECT_TRUE(items.GetText() == whole.substr(at)) << "the page's text differs from the log's end";
        const std::vector<std::string> all = RowsReadAtOnce(whole);
        const std::vector<std::string> shown = page.Rows();
        ASSERT_LE(shown.size(), all.size());
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), all.end() - static_cast<ptrdiff_t>(shown.size())))
            << "the rows are not the last of the whole log's";
        // The last comment among them, numbered as in the whole log (the server may note a
        // failed download after it).
        const auto comment = std::find_if(all.rbegin(), all.rend(), [](const std::string& row) {
            return row.find("|(Comment)|after the rotation") != std::string::npos;
        });
        ASSERT_NE(comment, all.rend());
        EXPECT_EQ(std::to_string(all.rend() - comment) + "|(Comment)|after the rotation", *comment);
        EXPECT_NE(std::find(shown.begin(), shown.end(), *comment), shown.end())
            << "the last comment is not shown; the last row: " << shown.back();
        EXPECT_LE(page.CountRowsContaining("before the rotation"), 1);
        // Each spell of failures told once at most, with its reason.
        EXPECT_LE(static_cast<int>(m_Alerts.Seen().size()),
                  history.Spells(Page::kReadFailedText, Page::kRecoveredText));
        for (const TestSupport::SeenModal& alert : m_Alerts.Seen())
            EXPECT_EQ(0u, alert.texts.back().find(ToUTF8(LoadResIdString(ResId(Page::kReadFailedAlert))) + " E"))
                << alert.texts.back();
        // The answers queued for failures no busy machine caused are not wanted.
        m_Alerts.ForgetPendingAnswers();
    });
}

} // namespace
