// QVControlPanelTestClient: a small tool window that acts as one copy of the notation
// program towards the managed server, so that the server can be tried without real
// copies. It announces itself, answers polls, shows the server's notices, can take the
// teacher role to list, freeze and unfreeze students, and writes all it does to a log
// area. The window's colour shows its state: pink until the server accepts it, green
// as a student, blue as a teacher, dark grey while frozen.
//
// Each window has its own socket and message queue; all of its work runs on the GUI
// thread from a 100 ms timer that handles at most one waiting message per tick. The
// window never closes itself: its close box calls the closing notice, and the owner
// deletes the window (after the close event has returned). Deleting it sends the exit
// message. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Gui/Windows/GuiPopupWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisClientCallback.h"
#include "Utils/TOwnedPtr.h"

#include <functional>
#include <memory>
#include <vector>

class EditControl;
class GuiComboBox;
class GuiFont;
class GuiPushButton;
class GuiStatic;
class GuiTimer;

class QVControlPanelTestClient : public QuorvisClient,
                                 public QuorvisClientCallback,
                                 public GuiPopupWindow,
                                 public TimerCallback
{
public:
    // Control ids of the window's controls.
    enum : int
    {
        IDC_START = 100,
        IDC_STOP = 101,
        IDC_BECOME_TEACHER = 103,
        IDC_GET_FILE = 106,
        IDC_SEND_FILE = 107,
        IDC_FREEZE = 108,
        IDC_UNFREEZE = 109,
        IDC_FREEZE_ALL = 110,
        IDC_UNFREEZE_ALL = 111,
        IDC_MODE = 200,
        IDC_STUDENTS_LABEL = 201,
        IDC_LOG = 300,
        IDC_STUDENTS = 301,
    };

    // The program version the simulated copies report, as the server's own simulated
    // clients do.
    static const char kSimulatedVersion[];
    // Heights of the window without and with the teacher area.
    static constexpr int kNormalHeight = 190;
    static constexpr int kTeacherHeight = 280;

    // A hidden window over the parent (null allowed, not owned) for the server. number:
    // the creator's number for this window, also part of its simulated machine identity
    // (so that the server sees a machine of its own per window). uniqueId: empty sends
    // none. The creator shows it and starts it with SendAliveAndWait.
    QVControlPanelTestClient(GuiWindow* parent, const QVServerAddress& server, int number, const std::string& uniqueId,
                             int protocolVersion);
    ~QVControlPanelTestClient() override;

    int GetNumber() const { return m_Number; }
    bool IsAuthorised() const { return m_Authorised; }
    // Called by the close box; empty keeps the window open then.
    void SetClosingNotice(const std::function<void()>& notice) { m_ClosingNotice = notice; }

    // Announces the client and waits up to the seconds for the server's answer; true
    // when the server accepted it.
    bool SendAliveAndWait(int seconds);
    // Announces the client and returns at once: the window says that it waits for the
    // server's answer, which the timer's ticks take when it comes; past the seconds
    // without one it says "No response from server". The GUI thread never waits. The
    // server's host should be a dotted address: a name would be looked up here.
    void StartBeside(int seconds);
    // StartBeside's wait has not ended yet.
    bool IsStarting() const { return m_StartDeadlineMs != 0; }
    // Tells the server that the client leaves and stops the timer: nothing more is
    // received. Safe to call more than once.
    void Close();

    // The number of test-client windows alive in this program; decides placement.
    static int GetAliveCount();
    // Where the window with that index (the windows alive before it) goes, its frame
    // width by height. Without a main window: from the screen's top-left corner in
    // steps of 30 pixels down and right. With one (its frame, and the screen row where
    // its tab bar ends): beside it, right or else left, in steps down the screen; where
    // neither side has room, below its tab bar, so that no tab is ever covered.
    static GuiPoint CascadePosition(const GuiRect& screen, const GuiRect* mainFrame, int tabsBottom, int width,
                                    int height, int index);
    // The text colour that reads best on the background (0xAARRGGBB): black or white.
    static uint32_t LegibleTextColour(uint32_t background);
    // A received file's name without any folder part, so that a sender cannot point
    // the save dialog elsewhere; empty for "." and "..".
    static Kel::String ReceivedFileBaseName(const Kel::String& displayName);
    // The state colour (0xAARRGGBB) the window paints itself with.
    uint32_t GetStateColour() const;

    // QuorvisClientCallback
    void OnAuthorised(int32_t clientId) override;
    void OnPolled(uint32_t serverSeconds) override;
    void OnWarning(const AnsiString& text) override;
    void OnServerNotice(int code) override;
    void OnTeacherModeChanged(bool granted) override;
    void OnFrozen(uint32_t teacherId, const Kel::String& message) override;
    void OnUnfrozen(uint32_t teacherId) override;
    bool OnFileReceived(const DiskFile& file, const Kel::String& displayName, int32_t senderId, int32_t value) override;
    bool OnRequestedFileReceived(const DiskFile& file, const Kel::String& displayName, int32_t senderId,
                                 int32_t value) override;
    bool OnFileRequested(int32_t requesterId, int32_t value, QVFileRequestReply& reply) override;
    void OnFileRequestAnswered(int32_t requesterId, const Error& result) override;
    void OnFileRequestRejected(int32_t holderId) override;

    // EventWindow
    bool OnCommandId(int id) override;
    bool OnPaint(GuiSurface* surface) override;
    bool OnClose() override;
    void OnClosing() override { Close(); }

    // TimerCallback
    void OnTimer(GuiTimer* timer) override;

private:
    // Counts a callback or command that runs (with any dialog it opens): the timer's
    // tick must not handle the next message inside it, since the protocol calls some
    // callbacks under a mutex of its own.
    class BusyScope
    {
    public:
        explicit BusyScope(int& depth) : m_Depth(depth) { ++m_Depth; }
        ~BusyScope() { --m_Depth; }

    private:
        int& m_Depth;
    };

    void BuildControls();
    void PlaceWindow();
    void SetMachineIdentity();
    void AddLogLine(const Kel::String& line);
    // A failed request's code and reasons, for a log line.
    static Kel::String FailureReason(const Error& error);
    // The labels' text in the colour that reads on the window's state colour.
    void UpdateLabelColours();
    // The id the server gave this client; 0 while it has none.
    int32_t ShownClientId() const;
    Kel::String ClientLabel() const;
    void UpdateTitle();
    void UpdateModeText();
    void ShowTeacherControls(bool teacher);
    void AskTeacherPassword();
    void RefreshStudentList();
    int GetSelectedStudentId();
    void RequestFileFromSelected();
    void SendFileToSelected();
    // Asks with the question, then offers to save the received file under its name.
    void OfferToSave(const DiskFile& file, const Kel::String& displayName, const Kel::String& question);
    bool FreezeSelected(bool freeze);
    void FreezeAllStudents(bool freeze);

    std::unique_ptr<GuiFont> m_Font;
    std::vector<std::unique_ptr<GuiPushButton>> m_Buttons;
    std::vector<std::unique_ptr<GuiStatic>> m_Labels;
    TOwnedPtr<EditControl> m_Log;
    TOwnedPtr<GuiComboBox> m_Students;
    GuiTimer* m_Timer;
    bool m_Authorised;
    bool m_TeacherControlsShown;
    int m_Number;
    int m_BusyDepth;
    // When StartBeside's wait ends (the millisecond clock); 0 while none runs.
    uint64_t m_StartDeadlineMs = 0;
    std::function<void()> m_ClosingNotice;
};
