/*
 * Runs a window that plays one classroom client against the server, for trying out joining,
 * teacher mode, file transfer and freezing by hand. A 100 ms timer handles one network message per
 * tick, and the client base answers through the On... handlers, which write the log and refresh
 * title, colours and buttons. Button clicks arrive in OnCommandId and send requests whose results
 * often come back later through those handlers. Handlers, commands and the tick share m_BusyDepth,
 * so that a dialog open in one of them does not let the timer start on another message.
 * m_Authorised, with the base's teacher and frozen states, decides the background, and the text
 * colour follows from it.
 */
#include "Projects/ControlPanel/QVControlPanelTestClient.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/GuiComboBox.h"
#include "Gui/Controls/GuiPushButton.h"
#include "Gui/Controls/GuiStatic.h"
#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/Windows/Composite/GenericInputDialog.h"
#include "Gui/Windows/FileDialog.h"
#include "Gui/Windows/FileDialogType.h"
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Platform/PlatformMachineIdentity.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVClassroomClient.h"
#include "Protocol/QVFileRequestReply.h"
#include "Utils/EscapedText.h"
#include "Utils/TextEncodings.h"
#include "Utils/TimeServices.h"

#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Shown until the first UpdateTitle puts the running or stopped state there.
const wchar_t kTitle[] = L"Test Client";
// Created at this size, then sized to the layout's width and the normal height.
const int kInitialSize = 300;
// The client width the layout needs: the log ends at 10 + 400 and "Become teacher" at 280 + 130,
// both 410. A wider row needs a larger value here.
const int kWindowWidth = 410;
const unsigned kWindowStyle = 58;
// Each window opens this far right and down of the one before.
const int kPlacementStep = 30;
// Between the main window and the test clients beside it.
const int kBesideGap = 8;
// The mode label's texts: the longest decides its width, so none wraps.
const wchar_t* const kLongestModeTexts[] = {L"Mode: Teacher (FROZEN)", L"Mode: Student (FROZEN)"};
// Room beside a label's text, so its last letter is never cut.
const int kLabelTextMargin = 4;
// Relative luminance weights and the threshold of the sRGB curve (WCAG 2).
const double kRedWeight = 0.2126;
const double kGreenWeight = 0.7152;
const double kBlueWeight = 0.0722;
const double kLinearThreshold = 0.03928;
// Colours are 0xAARRGGBB: Channel reads red from bit 16, green from bit 8 and blue from bit 0, and
// QColor::fromRgba takes the same layout.
const uint32_t kBlackText = 0xFF000000u;
const uint32_t kWhiteText = 0xFFFFFFFFu;
// Messages are handled from this tick, one per tick.
const int kTimerMilliseconds = 100;
// Start waits this long for the server's answer.
const int kStartWaitSeconds = 4;
// The log area's font; the original face is not on this system, DejaVu Sans is.
const wchar_t kLogFontFamily[] = L"DejaVu Sans";
const int kLogFontSize = 9;
// The simulated machine id keeps this computer's number but its lowest byte.
const uint32_t kNumberByteMask = 0xFFu;

// Backgrounds by state, chosen in GetStateColour. The label colour is computed from them by
// LegibleTextColour, so changing one here needs no matching text colour.
const uint32_t kNotAuthorisedColour = 0xFFFFCCCCu;
const uint32_t kStudentColour = 0xFFCCFF99u;
const uint32_t kTeacherColour = 0xFF51BAFFu;
const uint32_t kFrozenColour = 0xFF525252u;

// One button of the layout, in client coordinates. The id is what OnCommandId receives on a click,
// so a new row also needs a case there.
struct ButtonRow
{
    int id;
    const wchar_t* text;
    int x;
    int y;
    int width;
};

// Buttons above the log, made before it.
const ButtonRow kTopButtons[] = {
    {QVControlPanelTestClient::IDC_START, L"Start", 10, 40, 80},
    {QVControlPanelTestClient::IDC_STOP, L"Stop", 100, 40, 80},
    {QVControlPanelTestClient::IDC_BECOME_TEACHER, L"Become teacher", 280, 40, 130},
};

// The teacher area's buttons, below the normal height.
const ButtonRow kTeacherButtons[] = {
    {QVControlPanelTestClient::IDC_GET_FILE, L"Get file", 10, 220, 90},
    {QVControlPanelTestClient::IDC_SEND_FILE, L"Send file", 110, 220, 90},
    {QVControlPanelTestClient::IDC_FREEZE, L"Freeze", 210, 220, 90},
    {QVControlPanelTestClient::IDC_UNFREEZE, L"Unfreeze", 310, 220, 90},
    {QVControlPanelTestClient::IDC_FREEZE_ALL, L"Freeze all", 10, 250, 90},
    {QVControlPanelTestClient::IDC_UNFREEZE_ALL, L"Unfreeze all", 110, 250, 90},
};
const int kButtonHeight = 20;

struct NoticeRow
{
    int code;
    const wchar_t* text;
};

// A code without a row still ends the session in OnServerNotice; its log line then holds just the
// client id.
const NoticeRow kNotices[] = {
    {NOTICE_SESSION_CLOSED, L"SERVER MESSAGE: shutdown requested"},
    {NOTICE_DUPLICATE_ID, L"SERVER MESSAGE: a copy is already in use on this machine - closing"},
    {NOTICE_PROTOCOL_MISMATCH, L"SERVER MESSAGE: old version"},
    {NOTICE_SERVER_NOT_RUNNING, L"SERVER MESSAGE: not running"},
};

// Test client windows now alive. It doubles as the cascade index: the constructor places the
// window before adding itself, so the first window gets 0 and the second 1.
int g_AliveCount = 0;

// Both file dialogs offer any file.
void AddAllFilesType(FileDialogTypeList& types)
{
    FileDialogType* type = new FileDialogType;
    type->m_Description = L"All files";
    type->m_Extensions.Append(L"*");
    types.Append(type);
}

// Takes 64 bits so that signed ids and unsigned seconds or ids both keep their value: 4000000000
// as uint32_t is not printed as a negative number.
Kel::String Decimal(int64_t value)
{
    return Kel::String::FromInt64(value);
}

// A peer's text as the log shows it: control characters and look-alike controls
// written out, so that one name never reads as another.
Kel::String Escaped(const Kel::String& text)
{
    return FromUTF8(EscapeControlCharacters(ToUTF8(text)));
}

// One 8-bit channel as linear light from 0 to 1. Values up to 10 of 255 fall under the threshold
// and take the straight part; 0xCC is 0.8 and gives about 0.604 by the power curve.
double Channel(uint32_t colour, int shift)
{
    const double value = static_cast<double>((colour >> shift) & 0xFFu) / 255.0;
    return value <= kLinearThreshold ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. The alpha byte is ignored.
double RelativeLuminance(uint32_t colour)
{
    return kRedWeight * Channel(colour, 16) + kGreenWeight * Channel(colour, 8) + kBlueWeight * Channel(colour, 0);
}

// The offset of a cascade step within the room there is; 0 without room.
int Step(int index, int room)
{
    // With a room of 100, index 3 gives 90 and index 4 wraps to 120 % 100 = 20. The test keeps a
    // zero or negative room out of the remainder, where zero would be undefined.
    return room > 0 ? (kPlacementStep * index) % room : 0;
}

} // namespace

const char QVControlPanelTestClient::kSimulatedVersion[] = "7.1";

// The client base receives this before the members exist, so no handler may run until the
// constructor is done. No alive message is sent here: joining is left to StartBeside or
// SendAliveAndWait, after the caller has the window.
QVControlPanelTestClient::QVControlPanelTestClient(GuiWindow* parent, const QVServerAddress& server, int number,
                                                   const std::string& uniqueId, int protocolVersion) :
    QuorvisClient(this, server, kSimulatedVersion, uniqueId, protocolVersion),
    GuiPopupWindow(kTitle, parent, 0, 0, kInitialSize, kInitialSize, kWindowStyle),
    m_Font(new GuiFont(kLogFontFamily, kLogFontSize, 0, false, false, false, 0)),
    m_Timer(nullptr),
    m_Authorised(false),
    m_TeacherControlsShown(false),
    m_Number(number),
    m_BusyDepth(0)
{
    // Reads g_AliveCount for the window's place, so it has to run before the count goes up below.
    BuildControls();
    SetMachineIdentity();
    // Made after the controls and the identity, because its ticks handle messages whose handlers
    // write to the log and the labels.
    m_Timer = GuiTimer::Create(kTimerMilliseconds);
    m_Timer->AddCallback(this);
    ++g_AliveCount;
}

QVControlPanelTestClient::~QVControlPanelTestClient()
{
    // Ends the session and the timer while the client base and the members still exist. If Close
    // was already called, this does nothing.
    Close();
    if (g_AliveCount > 0)
        --g_AliveCount;
    // A window over a parent would otherwise stay, hidden, until the parent goes.
    if (QWidget* widget = GetWidget().Get())
        widget->deleteLater();
}

int QVControlPanelTestClient::GetAliveCount()
{
    return g_AliveCount;
}

// Builds the controls, then fits them: the font first, then the sizes that depend on it, and last
// ShowTeacherControls, which writes the mode label and switches a button and so needs both to
// exist.
void QVControlPanelTestClient::BuildControls()
{
    PlaceWindow();

    // Has to stay the first entry of m_Labels, since the widening below takes m_Labels.front() to
    // be the mode label.
    m_Labels.emplace_back(new GuiStatic(this, IDC_MODE, Kel::String(), 10, 10, 90, 20, GuiStatic::ALIGN_LEFT));
    for (const ButtonRow& row : kTopButtons)
        m_Buttons.emplace_back(
            new GuiPushButton(this, ControlId(row.id), row.text, row.x, row.y, row.width, kButtonHeight, false));
    m_Log.Reset(new EditControl(this, nullptr, ControlId(IDC_LOG), Kel::String(), 10, 100, 400, 80,
                                EditControl::EDIT_MULTILINE | EditControl::EDIT_READONLY));
    m_Labels.emplace_back(
        new GuiStatic(this, IDC_STUDENTS_LABEL, L"Students: ", 10, 190, 90, 20, GuiStatic::ALIGN_LEFT));
    m_Students.Reset(new GuiComboBox(this, nullptr, IDC_STUDENTS, 90, 190, 320, 0, false, 1, true));
    for (const ButtonRow& row : kTeacherButtons)
        m_Buttons.emplace_back(
            new GuiPushButton(this, ControlId(row.id), row.text, row.x, row.y, row.width, kButtonHeight, false));

    // The layout's rectangles were made for a smaller face than the system's: the
    // whole window takes the log's font, so that the labels and buttons fit them.
    SetFont(*m_Font);
    m_Log.Get()->SetFont(*m_Font);
    // The mode label as wide as its longest text, on one line.
    if (QLabel* mode = m_Labels.front()->GetQLabel())
    {
        // Measured after SetFont, because the metrics are those of the label's current font;
        // measured earlier, the width would fit another face.
        int widest = 0;
        for (const wchar_t* text : kLongestModeTexts)
            widest = std::max(widest, mode->fontMetrics().horizontalAdvance(QString::fromWCharArray(text)));
        mode->setWordWrap(false);
        m_Labels.front()->GetPositioner()->SetSize(widest + kLabelTextMargin, mode->height());
    }
    // Sets the layout's width before ShowTeacherControls, which changes the height but keeps
    // whatever width it finds.
    GetPositioner()->SetSize(kWindowWidth, kNormalHeight);
    ShowTeacherControls(false);
}

// Works out the top left corner of the window with the given index from the arguments alone.
// Without a main window it steps down the screen from its corner; with one it goes beside it, to
// the right if there is room, else to the left; with room on neither side it goes over it, below
// the tabs. Right and bottom edges are exclusive.
GuiPoint QVControlPanelTestClient::CascadePosition(const GuiRect& screen, const GuiRect* mainFrame, int tabsBottom,
                                                   int width, int height, int index)
{
    const int screenWidth = screen.m_Right - screen.m_Left;
    if (!mainFrame)
    {
        // On a screen from 0 to 1920 with a window 300 wide, index 3 gives x = 90, and index 54
        // reaches 1620 and starts again at 0. The test avoids a remainder by zero when the window
        // fills the screen.
        const int start = kPlacementStep * index;
        return GuiPoint(screen.m_Left + (screen.m_Right - width > 0 ? start % (screen.m_Right - width) : start),
                        screen.m_Top + (screen.m_Bottom - height > 0 ? start % (screen.m_Bottom - height) : start));
    }
    // For a screen from 0 to 1920, a main window from 400 to 1300 and a width of 410, the right
    // has 1920 - 1308 = 612 and the left 392, so the right is taken. Index 1 then lands at 1308 +
    // 30 = 1338; index 7 wraps, 210 % 202 = 8, to 1316.
    const int rightRoom = screen.m_Right - (mainFrame->m_Right + kBesideGap);
    const int leftRoom = mainFrame->m_Left - kBesideGap - screen.m_Left;
    if (rightRoom >= width || leftRoom >= width)
    {
        // A main window partly above the screen must not pull the test client's title bar out of
        // sight with it.
        const int top = std::max(screen.m_Top, mainFrame->m_Top);
        const int y = top + Step(index, screen.m_Bottom - top - height);
        if (rightRoom >= width)
            return GuiPoint(mainFrame->m_Right + kBesideGap + Step(index, rightRoom - width), y);
        // Steps go left, away from the main window: with its left edge at 600, a width of 410 and
        // the screen starting at 0, index 1 gives 600 - 8 - 410 - 30 = 152.
        return GuiPoint(mainFrame->m_Left - kBesideGap - width - Step(index, leftRoom - width), y);
    }
    // Here the main window gets covered, so the top stays below its tabs, which remain in view and
    // can still be clicked.
    const int top = std::max(screen.m_Top, tabsBottom + kBesideGap);
    return GuiPoint(screen.m_Left + Step(index, screenWidth - width),
                    top + Step(index, screen.m_Bottom - top - height));
}

uint32_t QVControlPanelTestClient::LegibleTextColour(uint32_t background)
{
    // The frozen colour 0xFF525252 has a luminance of about 0.084: 2.7 to 1 with black against 7.8
    // to 1 with white, so white wins. The two are equal near 0.179, and a tie goes to black.
    const double luminance = RelativeLuminance(background);
    // The contrast ratios with black and with white text; the larger wins.
    const double withBlack = (luminance + 0.05) / 0.05;
    const double withWhite = 1.05 / (luminance + 0.05);
    return withBlack >= withWhite ? kBlackText : kWhiteText;
}

// Collects what CascadePosition needs from Qt and the screens, then moves the window. A missing or
// hidden main window counts as none.
void QVControlPanelTestClient::PlaceWindow()
{
    const std::vector<GuiRect> screens = GetScreenRects();
    if (screens.empty())
    {
        // With no screen to measure there is nothing to wrap within, so the steps simply run on
        // from the origin.
        GetPositioner()->Move(kPlacementStep * g_AliveCount, kPlacementStep * g_AliveCount);
        return;
    }
    // The main window the test client opens over, when it shows.
    QWidget* own = GetWidget().Get();
    // The parent may be a widget inside the main window; window() climbs to the top-level one,
    // whose frame counts here.
    QWidget* main = own && own->parentWidget() ? own->parentWidget()->window() : nullptr;
    if (!main || !main->isVisible())
    {
        // The size as created decides the steps, as before the window is sized.
        const GuiRect frame = GetPositioner()->GetFrameRect();
        const GuiPoint at = CascadePosition(screens.front(), nullptr, 0, frame.m_Right - frame.m_Left,
                                            frame.m_Bottom - frame.m_Top, g_AliveCount);
        GetPositioner()->Move(at.m_X, at.m_Y);
        return;
    }
    const QRect mainFrame = main->frameGeometry();
    // QRect's right() and bottom() name the last pixel inside, while GuiRect's edges lie one past
    // it: a frame at 100 that is 800 wide has right() 899 and needs 900.
    const GuiRect mainRect(mainFrame.left(), mainFrame.top(), mainFrame.right() + 1, mainFrame.bottom() + 1);
    // The screen that holds the centre of the main window; the first one if the centre lies on
    // none, as when the window is dragged mostly off the desktop.
    GuiRect screen = screens.front();
    for (const GuiRect& candidate : screens)
        if (mainFrame.center().x() >= candidate.m_Left && mainFrame.center().x() < candidate.m_Right &&
            mainFrame.center().y() >= candidate.m_Top && mainFrame.center().y() < candidate.m_Bottom)
            screen = candidate;
    const QTabBar* tabs = main->findChild<QTabBar*>();
    // The lower edge of the first tab bar found, in screen coordinates. Without a tab bar the main
    // window's top stands in.
    const int tabsBottom = tabs ? tabs->mapToGlobal(QPoint(0, tabs->height())).y() : mainRect.m_Top;
    int extraWidth = 0;
    int extraHeight = 0;
    GetPositioner()->GetFrameExtents(extraWidth, extraHeight);
    // Asks for the teacher height, frame included, although the window opens at the normal one, so
    // that it still fits its place after growing in teacher mode.
    const GuiPoint at = CascadePosition(screen, &mainRect, tabsBottom, kWindowWidth + extraWidth,
                                        kTeacherHeight + extraHeight, g_AliveCount);
    GetPositioner()->Move(at.m_X, at.m_Y);
}

// Gives each window an identity of its own, so that several on one computer can pass as different
// machines. It has to be set before the alive message goes out.
void QVControlPanelTestClient::SetMachineIdentity()
{
    // Only the lowest byte comes from the window's number: machine 0x12345678 with number 5
    // becomes 0x12345605. Numbers 256 apart share an id.
    const uint32_t machine =
        (Platform::GetMachineNumber() & ~kNumberByteMask) | (static_cast<uint32_t>(m_Number) & kNumberByteMask);
    // Eight hex digits and the terminator fit well within this. The text has no leading zeros.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%X", static_cast<unsigned>(machine));
    SetMachineId(hex);
    // The whole number is appended, unlike in the id: "LAB" with number 3 reports "LAB3".
    SetComputerName(Platform::GetComputerName() + std::to_string(m_Number));
}

// The order of the tests is the rule: frozen hides every other state, and teacher or student
// counts only once authorised. Whatever changes one of these must repaint, which UpdateTitle and
// UpdateModeText do.
uint32_t QVControlPanelTestClient::GetStateColour() const
{
    if (IsFrozen())
        return kFrozenColour;
    if (!m_Authorised)
        return kNotAuthorisedColour;
    return IsTeacher() ? kTeacherColour : kStudentColour;
}

// Log lines show 0 while the server has not authorised this client, whatever number the base
// holds.
int32_t QVControlPanelTestClient::ShownClientId() const
{
    return m_Authorised ? GetClientId() : 0;
}

Kel::String QVControlPanelTestClient::ClientLabel() const
{
    return FromUTF8(GetComputerName());
}

void QVControlPanelTestClient::AddLogLine(const Kel::String& line)
{
    // No log exists until BuildControls has made it; a line that comes earlier is dropped.
    if (!m_Log.Get())
        return;
    // The newest line stays in view while the log showed its end; a log scrolled back
    // to read stays where it was.
    QPlainTextEdit* edit = m_Log.Get()->GetQPlainTextEdit();
    QScrollBar* bar = edit ? edit->verticalScrollBar() : nullptr;
    // Read before the append, which moves the maximum: afterwards a log that stood at its end
    // would look scrolled back.
    const bool atEnd = !bar || bar->value() >= bar->maximum();
    const int position = bar ? bar->value() : 0;
    m_Log.Get()->AppendText(line + L"\r\n");
    if (bar)
        bar->setValue(atEnd ? bar->maximum() : position);
}

// OnPaint fills only the background, so the labels must be recoloured along with each change of
// state or they could become unreadable, such as black on the dark frozen grey.
void QVControlPanelTestClient::UpdateLabelColours()
{
    const QColor text = QColor::fromRgba(LegibleTextColour(GetStateColour()));
    for (const std::unique_ptr<GuiStatic>& label : m_Labels)
        if (QLabel* shown = label->GetQLabel())
        {
            // Starts from the label's own palette so that its other colour roles stay as they are.
            QPalette palette = shown->palette();
            palette.setColor(QPalette::WindowText, text);
            shown->setPalette(palette);
        }
}

// The waiting way to join: it handles at most one message within the given seconds and returns
// whether the client is authorised afterwards. A first message of another kind therefore gives
// false without the "No response" line. StartBeside is the way that does not hold up the caller.
bool QVControlPanelTestClient::SendAliveAndWait(int seconds)
{
    Kel::String line = L"Sending client alive message ";
    if (!GetUniqueId().empty())
        line += L"Unique ID: " + FromUTF8(GetUniqueId());
    AddLogLine(line);
    SendAlive();
    if (ProcessNextMessage(seconds))
    {
        if (m_Authorised)
        {
            EnableControl(ControlId(IDC_START), false);
            EnableControl(ControlId(IDC_STOP), true);
        }
        UpdateTitle();
        return m_Authorised;
    }
    AddLogLine(L"No response from server");
    return false;
}

// Sends the alive message and returns at once. The answer is picked up by OnTimer, which compares
// the clock with the deadline set here.
void QVControlPanelTestClient::StartBeside(int seconds)
{
    Kel::String line = L"Sending client alive message ";
    if (!GetUniqueId().empty())
        line += L"Unique ID: " + FromUTF8(GetUniqueId());
    AddLogLine(line);
    const Error sent = SendAlive();
    // With nothing sent no answer can come, so no deadline is set, and Start, which its own click
    // disabled, is given back.
    if (sent.IsError())
    {
        AddLogLine(L"The alive message could not be sent: " + FailureReason(sent));
        EnableControl(ControlId(IDC_START), true);
        return;
    }
    AddLogLine(L"Waiting up to " + Decimal(seconds) + L" s for the server's answer...");
    // A deadline of 0 means that no start is pending. At clock 10000, 4 seconds give 14000.
    // Negative seconds count as 0, since the unsigned cast would otherwise turn them into an
    // enormous wait.
    m_StartDeadlineMs = GetMillisecondClock() + static_cast<uint64_t>(std::max(seconds, 0)) * 1000u;
}

void QVControlPanelTestClient::Close()
{
    // The timer pointer doubles as the mark of an open client: once it is null, later calls, the
    // destructor's among them, send no second exit message.
    if (m_Timer == nullptr)
        return;
    SendExit();
    // Taken off the timer before it is destroyed, so that no tick can reach a window that is going
    // away.
    m_Timer->RemoveCallback(this);
    GuiTimer::Destroy(m_Timer);
    m_Timer = nullptr;
}

void QVControlPanelTestClient::OnTimer(GuiTimer*)
{
    // A dialog opened by a handler or a command runs its own event loop, in which this timer keeps
    // firing. Without the test the next message would be handled in the middle of the current one.
    if (m_BusyDepth > 0)
        return;
    BusyScope busy(m_BusyDepth);
    // Zero seconds: a tick takes what is there and never holds up the GUI.
    ProcessNextMessage(0);
    if (m_StartDeadlineMs == 0)
        return;
    // Tested before the deadline, so an authorisation handled in this very tick still counts even
    // if the time has just run out.
    if (m_Authorised)
    {
        m_StartDeadlineMs = 0;
        EnableControl(ControlId(IDC_START), false);
        EnableControl(ControlId(IDC_STOP), true);
        UpdateTitle();
    }
    else if (GetMillisecondClock() >= m_StartDeadlineMs)
    {
        // Cleared so that the timeout is reported once and not on every later tick.
        m_StartDeadlineMs = 0;
        AddLogLine(L"No response from server");
    }
}

// Call this after m_Authorised changes: besides the title it renews the label colours and the
// background, which depend on it too.
void QVControlPanelTestClient::UpdateTitle()
{
    if (!GetWidget().IsValid())
        return;
    if (m_Authorised)
        SetText(L"Client: " + ClientLabel() + L" #" + Decimal(GetClientId()) + L" RUNNING");
    else
        SetText(L"STOPPED: " + ClientLabel());
    UpdateLabelColours();
    Invalidate(false);
}

// The counterpart of UpdateTitle for the teacher and frozen states, read from the client base at
// the time of the call.
void QVControlPanelTestClient::UpdateModeText()
{
    if (!GetWidget().IsValid())
        return;
    Kel::String mode = L"Mode: ";
    mode += IsTeacher() ? L"Teacher" : L"Student";
    if (IsFrozen())
        mode += L" (FROZEN)";
    SetControlText(ControlId(IDC_MODE), mode);
    UpdateLabelColours();
    Invalidate(false);
}

// The teacher buttons always exist; the window's height decides whether they can be seen. They
// start at y = 190 and below, past the normal height.
void QVControlPanelTestClient::ShowTeacherControls(bool teacher)
{
    // The mode text comes from IsTeacher and not from the argument, which decides only the button
    // and the height.
    UpdateModeText();
    EnableControl(ControlId(IDC_BECOME_TEACHER), !teacher);
    const GuiRect frame = GetPositioner()->GetFrameRect();
    int extraWidth = 0;
    int extraHeight = 0;
    GetPositioner()->GetFrameExtents(extraWidth, extraHeight);
    // SetSize takes the client size, so the frame's share is subtracted: a frame 418 wide with 8
    // of border stays at 410. A width the user chose is kept.
    GetPositioner()->SetSize(frame.m_Right - frame.m_Left - extraWidth, teacher ? kTeacherHeight : kNormalHeight);
    m_TeacherControlsShown = teacher;
}

// Runs inside ProcessNextMessage. It leaves Start and Stop alone; SendAliveAndWait or OnTimer
// switches them once it sees m_Authorised.
void QVControlPanelTestClient::OnAuthorised(int32_t clientId)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"SUCCESS: Received authorisation, clientID: " + Decimal(clientId));
    m_Authorised = true;
    UpdateTitle();
}

void QVControlPanelTestClient::OnPolled(uint32_t serverSeconds)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"ClientID: " + Decimal(ShownClientId()) + L" Poll received from server, t=" + Decimal(serverSeconds) +
               L". Client has responded");
}

void QVControlPanelTestClient::OnWarning(const AnsiString& text)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"ClientID: " + Decimal(ShownClientId()) + L" received warning from server: " +
               FromUTF8(std::string(text.c_str())));
}

void QVControlPanelTestClient::OnServerNotice(int code)
{
    BusyScope busy(m_BusyDepth);
    // Built while m_Authorised still holds, so the line carries the id being given up; after the
    // reset below it would read 0.
    Kel::String line = L"ClientID: " + Decimal(ShownClientId()) + L" ";
    for (const NoticeRow& row : kNotices)
        if (row.code == code)
            line += row.text;
    AddLogLine(line);
    // Every notice, known or not, ends the session for this window, and Start is offered again.
    m_Authorised = false;
    UpdateTitle();
    EnableControl(ControlId(IDC_START), true);
    EnableControl(ControlId(IDC_STOP), false);
}

// The server's answer to AskTeacherPassword. A refusal goes through ShowTeacherControls as well,
// which enables "Become teacher" again for another try.
void QVControlPanelTestClient::OnTeacherModeChanged(bool granted)
{
    BusyScope busy(m_BusyDepth);
    ShowTeacherControls(granted);
    if (granted)
    {
        AddLogLine(L"Teacher mode");
        RefreshStudentList();
    }
    else
    {
        AddLogLine(L"Student mode");
        ShowMessage(L"Your password was rejected. You cannot use the teacher-specific features");
    }
}

void QVControlPanelTestClient::OnFrozen(uint32_t teacherId, const Kel::String&)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Frozen by client with ID " + Decimal(teacherId));
    UpdateModeText();
}

void QVControlPanelTestClient::OnUnfrozen(uint32_t teacherId)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Unfrozen by client with ID " + Decimal(teacherId));
    UpdateModeText();
}

// Keeps what follows the last slash or backslash, since the sender may use either:
// "..\docs\notes.txt" gives "notes.txt". A name ending in a separator, "." or ".." gives an empty
// one, so the sender's name never picks a folder. Searching the UTF-8 bytes works because neither
// separator occurs inside a multi-byte character.
Kel::String QVControlPanelTestClient::ReceivedFileBaseName(const Kel::String& displayName)
{
    const std::string name = ToUTF8(displayName);
    const size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return base == "." || base == ".." ? Kel::String() : FromUTF8(base);
}

bool QVControlPanelTestClient::OnFileReceived(const DiskFile& file, const Kel::String& displayName, int32_t senderId,
                                              int32_t)
{
    BusyScope busy(m_BusyDepth);
    const Kel::String name = ReceivedFileBaseName(displayName);
    AddLogLine(L"File (" + name + L") received from client with ID " + Decimal(senderId));
    OfferToSave(file, name, L"Your teacher has sent you a file named " + name + L". Would you like to save it now?");
    // True whether or not the user saved the file.
    return true;
}

// The file asked for with RequestFileFromSelected arrives here; a refusal comes to
// OnFileRequestRejected instead.
bool QVControlPanelTestClient::OnRequestedFileReceived(const DiskFile& file, const Kel::String& displayName,
                                                       int32_t senderId, int32_t)
{
    BusyScope busy(m_BusyDepth);
    const Kel::String name = ReceivedFileBaseName(displayName);
    AddLogLine(L"File (" + name + L") returned from client with ID " + Decimal(senderId));
    OfferToSave(file, name,
                L"You have received the file (" + name + L") you requested from client with ID " + Decimal(senderId) +
                    L". Would you like to save it now?");
    return true;
}

Kel::String QVControlPanelTestClient::FailureReason(const Error& error)
{
    // The code, then the server's message and the detail, on one line as the log shows lines.
    Kel::String reason = L"E" + Kel::String::FromInt(error.GetCode());
    for (const Kel::String* part : {&error.GetMessage(), &error.GetDetail()})
        if (!part->IsEmpty())
            reason += L" " + *part;
    // Escaped as a whole, so that a line break in the server's words cannot start a log line of
    // its own. Code 7 with the message "Busy" and no detail reads "E7 Busy".
    return EscapeControlCharacters(reason);
}

bool QVControlPanelTestClient::OnFileRequested(int32_t requesterId, int32_t, QVFileRequestReply& reply)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Client with ID " + Decimal(requesterId) + L" has requested a file from you");
    if (!AskYesNo(L"Your teacher has requested a file from you. Would you like to send it now?"))
    {
        AddLogLine(L"The file request of client with ID " + Decimal(requesterId) + L" was declined");
        return false;
    }
    // The yes goes out now; the file is picked after it (the server waits only
    // seconds for the answer).
    reply.SetChooser([this](QVFileRequestReply& chosen) {
        // The chooser may run after this handler has returned and uses this as the dialog's
        // parent, so the window must still be alive then. Cancelling leaves the reply without a
        // file.
        FileDialogTypeList types;
        AddAllFilesType(types);
        OpenFileDialog dialog(this, L"Choose file to send", DiskFile(), DiskFolder(), &types, Kel::String(),
                              Kel::String(), 0);
        if (!dialog.DoModal())
            return;
        chosen.SetFile(dialog.GetFile());
        // The file is the user's own and has to outlast the transfer.
        chosen.SetDeleteAfterSending(false);
    });
    return true;
}

// Tells how a request accepted in OnFileRequested ended, once the file was picked and sent or that
// failed.
void QVControlPanelTestClient::OnFileRequestAnswered(int32_t requesterId, const Error& result)
{
    BusyScope busy(m_BusyDepth);
    if (!result.IsError())
        AddLogLine(L"File sent to client with ID " + Decimal(requesterId));
    else
        AddLogLine(L"The file requested by client with ID " + Decimal(requesterId) + L" could not be sent: " +
                   FailureReason(result));
}

void QVControlPanelTestClient::OnFileRequestRejected(int32_t holderId)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Client with ID " + Decimal(holderId) + L" did not send the file you requested");
}

// Saving makes a copy; after a no or a cancelled dialog nothing is written. The question must be
// asked under the caller's BusyScope, because both dialogs let the timer run.
void QVControlPanelTestClient::OfferToSave(const DiskFile& file, const Kel::String& name, const Kel::String& question)
{
    if (!AskYesNo(question))
        return;
    FileDialogTypeList types;
    AddAllFilesType(types);
    // A name needs a folder to be held in a file; the dialog takes only the name and,
    // with no initial folder, starts where Qt starts.
    SaveFileDialog dialog(this, L"Save file as...", DiskFile(DiskFolder::GetCurrentFolder(), name), DiskFolder(),
                          &types, Kel::String(), Kel::String(), 0);
    if (dialog.DoModal())
        file.CopyTo(dialog.GetFile());
}

bool QVControlPanelTestClient::OnCommandId(int id)
{
    BusyScope busy(m_BusyDepth);
    switch (id)
    {
        case IDC_START:
            // Disabled before StartBeside, which enables it again if the message cannot be sent;
            // the other way round, that would be undone.
            EnableControl(ControlId(IDC_START), false);
            StartBeside(kStartWaitSeconds);
            ShowTeacherControls(false);
            break;
        case IDC_STOP:
            // Unlike Close, this keeps the timer, so the same window can be started again.
            SendExit();
            EnableControl(ControlId(IDC_START), true);
            break;
        case IDC_BECOME_TEACHER: AskTeacherPassword(); break;
        case IDC_GET_FILE: RequestFileFromSelected(); break;
        case IDC_SEND_FILE: SendFileToSelected(); break;
        case IDC_FREEZE:
        case IDC_UNFREEZE: FreezeSelected(id == IDC_FREEZE); break;
        case IDC_FREEZE_ALL:
        case IDC_UNFREEZE_ALL: FreezeAllStudents(id == IDC_FREEZE_ALL); break;
        default: break;
    }
    return true;
}

bool QVControlPanelTestClient::OnPaint(GuiSurface* surface)
{
    surface->FillRect(GetClientRect(), GuiColor(GetStateColour()), false);
    return false;
}

// Leaves the decision to whoever set m_ClosingNotice. The exit message and the end of the timer
// come with Close or the destructor, not from here.
bool QVControlPanelTestClient::OnClose()
{
    if (m_ClosingNotice)
        m_ClosingNotice();
    return false;
}

void QVControlPanelTestClient::AskTeacherPassword()
{
    GenericInputDialog dialog(this, L"Enter password", L"Enter the teacher's password:", Kel::String());
    dialog.SetPasswordMode(true);
    if (!dialog.DoModal())
        return;
    AnsiString digest;
    // A password the digest cannot represent is refused here with an explanation; sent in some
    // altered form, it would just come back as a wrong password.
    if (dialog.TextHeldNul() || !TeacherPasswordText::Digest(dialog.GetText(), digest))
    {
        ShowMessage(TeacherPasswordText::UnrepresentableMessage());
        return;
    }
    // The answer arrives later, through OnTeacherModeChanged.
    if (!RequestTeacherPrivilege(digest.c_str()).IsError())
        EnableControl(ControlId(IDC_BECOME_TEACHER), false);
}

void QVControlPanelTestClient::RefreshStudentList()
{
    // Remembered before the list is emptied, so that the same student can be selected again
    // afterwards.
    const Kel::String current = m_Students.Get()->GetCurrentText();
    std::vector<QVClassroomClient> students;
    // The box has not been touched yet, so a failed request leaves the old list standing.
    if (GetClientList(true, false, students).IsError())
        return;
    GuiComboBox* box = m_Students.Get();
    box->RemoveAllItems();
    for (const QVClassroomClient& student : students)
    {
        // Reads like "ann (LAB3, 12)". The names come from other clients and are escaped.
        const int index = box->AddItem(Escaped(student.userName) + L" (" + Escaped(student.computerName) + L", " +
                                       Decimal(student.clientId) + L")");
        // The id travels with the entry, so GetSelectedStudentId never has to take the text apart.
        box->SetItemData(index, student.clientId);
    }
    if (!current.IsEmpty())
        box->SelectItem(current);
    // The remembered student may have left, or nothing was selected before; then the first entry
    // is taken, if there is one.
    if (box->GetCurrentIndex() < 0 && box->GetCount() > 0)
        box->SetCurrentIndex(0);
}

// Gives -1 when nothing is selected, and the callers treat any negative id as nothing to do.
int QVControlPanelTestClient::GetSelectedStudentId()
{
    const int index = m_Students.Get()->GetCurrentIndex();
    return index < 0 ? -1 : m_Students.Get()->GetItemData(index);
}

void QVControlPanelTestClient::RequestFileFromSelected()
{
    const int id = GetSelectedStudentId();
    if (id < 0)
        return;
    // Success means only that the request went out; the file or the refusal arrives later through
    // a handler.
    const Error error = RequestFilesFromClients({id}, 0);
    if (error.IsError())
        AddLogLine(L"The file request to client with ID " + Decimal(id) + L" failed: " + FailureReason(error));
}

void QVControlPanelTestClient::SendFileToSelected()
{
    const int id = GetSelectedStudentId();
    if (id < 0)
        return;
    FileDialogTypeList types;
    AddAllFilesType(types);
    OpenFileDialog dialog(this, L"Choose file to send", DiskFile(), DiskFolder(), &types, Kel::String(), Kel::String(),
                          0);
    if (dialog.DoModal() && dialog.GetFile().Exists())
        SendFileToClients({id}, dialog.GetFile(), 0, Kel::String());
}

// True only if the server carried out the request; false also when no student is selected, in
// which case no message appears.
bool QVControlPanelTestClient::FreezeSelected(bool freeze)
{
    const int id = GetSelectedStudentId();
    if (id < 0)
        return false;
    const Error error = freeze ? FreezeClient(id, Kel::String()) : UnfreezeClient(id);
    const wchar_t* verb = freeze ? L"freeze" : L"unfreeze";
    if (error.IsError())
    {
        ShowMessage(Kel::String(L"An error occured while attempting to ") + verb + L" client with ID " + Decimal(id));
        return false;
    }
    ShowMessage(L"Client with ID " + Decimal(id) + L" has been " + (freeze ? L"frozen" : L"unfrozen"));
    return true;
}

// Asks the server for the students anew and does not use the box, which may be out of date. One
// failure does not stop the rest. If the list cannot be read, both counts stay 0 and the message
// reports 0 clients.
void QVControlPanelTestClient::FreezeAllStudents(bool freeze)
{
    int succeeded = 0;
    int failed = 0;
    std::vector<QVClassroomClient> students;
    if (!GetClientList(true, false, students).IsError())
        for (const QVClassroomClient& student : students)
        {
            const Error error =
                freeze ? FreezeClient(student.clientId, Kel::String()) : UnfreezeClient(student.clientId);
            ++(error.IsError() ? failed : succeeded);
        }
    const wchar_t* verb = freeze ? L"frozen" : L"unfrozen";
    // The missing blank before "client(s) could not" is the message as users know it.
    Kel::String message = Decimal(succeeded) + L" client(s) was/were successfully " + verb;
    // With 3 done and 1 failed, the text ends in ". 1client(s) could not be frozen"; without
    // failures this part is left out.
    if (failed > 0)
        message += L". " + Decimal(failed) + L"client(s) could not be " + verb;
    ShowMessage(message);
}
