// Responders: the tests' stand-in for the person who answers modal windows. Every modal
// window a GUI test opens (a dialog's exec, an alert) is answered by one of them, so no
// test ever waits on a human.
//
// A test makes a responder and queues its answers before the code under test opens the
// modal window; each answer is a list of steps (type into a field, click a button,
// press a key, run a check) that the responder plays, one step per turn of the modal's
// event loop, on the next modal window of its kind. Before the first step it records
// what it saw: the window's class, title, texts, buttons and focus. A window still open
// after its answer takes the next queued answer; one that no responder has an answer
// for fails the test and is closed (rejected), as is one whose step names a control
// the window lacks. AlertResponder takes the framework's alerts (class
// MacAlertQWidget), DialogResponder every other modal window.
//
// The GUI test mains install the watcher that hands modal windows to the responders in
// every Qt application they make, so a modal window that nothing answers fails its
// test at once instead of hanging it. Qt only, GUI thread only.
#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// A control of a modal window, found among its descendant widgets: by its "KelId"
// property, by object name, or (buttons) by text with the mnemonic '&' left out.
class Control
{
public:
    static Control Id(int id);
    static Control Name(const QString& objectName);
    static Control Text(const QString& text);

    // The first matching widget, depth first; null when none.
    QWidget* FindIn(QWidget* root) const;
    // For messages: "id 8200", "name 'IDC_EDIT'", "text 'OK'".
    std::string Describe() const;

private:
    enum class Kind
    {
        ID,
        NAME,
        TEXT
    };
    Control(Kind kind, int id, const QString& text) : m_Kind(kind), m_Id(id), m_Text(text) {}

    Kind m_Kind;
    int m_Id;
    QString m_Text;
};

// What a responder saw of one modal window when it began to answer it.
struct SeenModal
{
    // The Qt class name ("MacAlertQWidget", "KelQDialog").
    std::string className;
    std::string title;
    // Labels and other static texts (an alert's heading and message), in widget order.
    std::vector<std::string> texts;
    // The visible buttons' texts as shown ("&Yes"); a disabled one ends in " (disabled)".
    std::vector<std::string> buttons;
    // The object name of the widget that had the focus; empty when none had it.
    std::string focus;
};

// One answer: its steps run in order, each after the modal window's events of the
// step before were handled.
class ModalAnswer
{
public:
    using Step = std::function<void(QWidget* modal)>;

    // Gives the field the focus, selects its text and types the new text key by key
    // (the field's edit signals fire as for a person).
    ModalAnswer& Type(const Control& field, const QString& text);
    // Replaces the field's text at once (for texts too long to type), then tells the
    // field's owners as an edit would: the line edit's textEdited is emitted.
    ModalAnswer& SetText(const Control& field, const QString& text);
    ModalAnswer& Click(const Control& button);
    // To the focus widget of the modal window (the window itself when none).
    ModalAnswer& Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Any check or action on the open window.
    ModalAnswer& Run(Step step);

    const std::vector<Step>& Steps() const { return m_Steps; }

private:
    std::vector<Step> m_Steps;
};

class ModalResponder
{
public:
    ModalResponder();
    // Fails the test when answers were queued that no window took.
    virtual ~ModalResponder();
    ModalResponder(const ModalResponder&) = delete;
    ModalResponder& operator=(const ModalResponder&) = delete;

    // A new answer at the end of the queue, for the steps to be added to it.
    ModalAnswer& Answer();
    int PendingAnswers() const { return static_cast<int>(m_Answers.size()); }
    // Forgets the answers no window took: for a window that may or may not come (a
    // failure a busy machine can cause).
    void ForgetPendingAnswers() { m_Answers.clear(); }
    // Every window answered so far, in order.
    const std::vector<SeenModal>& Seen() const { return m_Seen; }

    // Whether the window is of this responder's kind.
    virtual bool Handles(const QWidget* modal) const = 0;

    // Used by the watcher: the next answer for the window, with what it shows recorded.
    bool TakeAnswer(QWidget* modal, ModalAnswer& answer);

private:
    std::deque<ModalAnswer> m_Answers;
    std::vector<SeenModal> m_Seen;
};

// Records what the window shows.
SeenModal DescribeModal(QWidget* modal);

// The watcher that hands modal windows to the responders; made for every Qt
// application by the GUI test mains. Safe to call more than once per application.
void InstallModalWatcher();

} // namespace TestSupport
