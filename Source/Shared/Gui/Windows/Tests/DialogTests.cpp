// Framework dialogs over the test forms, run modally and answered by the test-support
// responders: commands and states, the key filter, buttons, stored sizes, accessible
// names, the modal stack, the focus policy and the form masker.
#include "RecordingApplication.h"
#include "RecordingDialog.h"

#include "Gui/GuiServices/Settings.h"
#include "Gui/Windows/DialogKeyboardEventHandlerQObject.h"
#include "Gui/Windows/DialogListenerQObject.h"
#include "Gui/Windows/FormMasker.h"
#include "Gui/Windows/KelQDialog.h"
#include "Gui/Windows/QtControlIds.h"
#include "TestSupport/Gui/DialogResponder.h"
#include "Utils/DebugSettings.h"
#include "Utils/TreeNode.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

using namespace WindowsTests;
using TestSupport::Control;
using TestSupport::DialogResponder;

namespace {

const int kNameForm = 9950;
const int kFixedForm = 9951;
const int kPlainForm = 9952;
// The user settings node that holds one child per dialog, each with a width and a height.
const wchar_t kSizesNode[] = L"Dialog_Window_Settings";

// Gives each test a running application, a log and a responder. The application is declared first,
// so it outlives the other two; tests that need a different one reset it themselves.
class DialogTest : public testing::Test
{
protected:
    std::unique_ptr<RecordingApplication> m_Application =
        std::make_unique<RecordingApplication>(RecordingApplication::MakeInfo(false));
    DialogLog m_Log;
    DialogResponder m_Responder;
};

// Gives null for a top widget that is no QDialog, and the caller uses the result unchecked, so it
// fits only forms whose top widget is a dialog.
QDialog* AsDialog(QWidget* modal)
{
    return qobject_cast<QDialog*>(modal);
}

} // namespace

TEST_F(DialogTest, OkWithoutEndDialogKeepsTheDialogOpenUntilItsHandlerEndsIt)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    // Without this the recording dialog ends itself on the command, and the step after the click
    // would find it already closed.
    dialog.m_EndsOnCommand = false;
    // The answers are queued before DoModal, because that call does not return until the dialog
    // has ended.
    m_Responder.Answer().Click(Control::Text("OK")).Run([&](QWidget* modal) {
        EXPECT_TRUE(modal->isVisible());
        EXPECT_EQ(dialog.GetState(), GuiDialog::DIALOG_SHOWN);
        dialog.EndDialog(true);
    });
    EXPECT_TRUE(dialog.DoModal());
    // The command comes before "closing", which shows that the click was reported first and the
    // dialog ended later, through EndDialog.
    EXPECT_EQ(m_Log, (DialogLog{"init", "shown, stack 1 with this on top", "command 1", "closing"}));
    EXPECT_EQ(dialog.GetState(), GuiDialog::DIALOG_ENDED);
}

TEST_F(DialogTest, EscapeRejectsTheDialogAndDispatchesCancelOnce)
{
    struct Case
    {
        bool endsOnCommand;
        DialogLog log;
    };
    // Escape closes the dialog in both cases and DoModal returns false. When the command handler
    // does not end the dialog itself, there is no "closing" line, and the command still appears
    // once.
    const Case cases[] = {
        {false, {"init", "shown, stack 1 with this on top", "command 2"}},
        {true, {"init", "shown, stack 1 with this on top", "command 2", "closing"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.endsOnCommand);
        // A log of its own for each case, so lines from the previous dialog cannot mix in.
        DialogLog log;
        RecordingDialog dialog(log, ResId(kNameForm));
        dialog.m_EndsOnCommand = c.endsOnCommand;
        m_Responder.Answer().Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.DoModal());
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(DialogTest, EndDialogTwiceEndsOnce)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    m_Responder.Answer().Run([&](QWidget*) {
        dialog.EndDialog(true);
        // The first call decides: the result stays true, and the log holds a single "closing".
        dialog.EndDialog(false);
    });
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ(m_Log, (DialogLog{"init", "shown, stack 1 with this on top", "closing"}));
}

TEST_F(DialogTest, OtherResultCodesSendNoCommand)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    // Qt's own codes are 0 for rejected and 1 for accepted. A 5 is neither, so no command follows
    // and DoModal returns false, but the dialog still has to leave the modal stack.
    m_Responder.Answer().Run([](QWidget* modal) { AsDialog(modal)->done(5); });
    EXPECT_FALSE(dialog.DoModal());
    EXPECT_EQ(m_Log, (DialogLog{"init", "shown, stack 1 with this on top"}));
    EXPECT_EQ(m_Application->GetModalDialogStack()->GetCount(), 0);
}

TEST(DialogKeyFilter, FiltersReturnEscapeAndKeypadEnter)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool filtered;
    };
    // Escape and Return are filtered only without modifiers. Enter is filtered when plain, and
    // also with the keypad flag, even if Shift is held as well. The keypad flag does not help
    // Return.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, false},
        {Qt::Key_Enter, Qt::ShiftModifier, false},
        {Qt::Key_Escape, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::KeypadModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QKeySequence(c.key | static_cast<int>(c.modifiers)).toString().toStdString());
        EXPECT_EQ(DialogKeyboardEventHandlerQObject::FiltersKey(c.key, c.modifiers), c.filtered);
    }
}

TEST_F(DialogTest, HandledKeysStayInTheDialogAndOthersGoOnToQt)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    dialog.m_WantsKeys = true;
    dialog.m_HandlesKeys = true;
    // The first Escape is logged and swallowed, so the dialog stays open. Shift+Return is not
    // filtered and leaves no line. Keypad Enter with Shift is logged as "return".
    m_Responder.Answer()
        .Press(Qt::Key_Escape)
        .Press(Qt::Key_Return, Qt::ShiftModifier)
        .Press(Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier)
        .Run([&](QWidget* modal) {
            EXPECT_TRUE(modal->isVisible());
            // From here on the dialog still sees the key but declines it. The last Escape is
            // therefore logged and then goes on to Qt, which rejects the dialog and brings
            // "command 2".
            dialog.m_HandlesKeys = false;
        })
        .Press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.DoModal());
    EXPECT_EQ(m_Log, (DialogLog{"init", "shown, stack 1 with this on top", "escape", "return", "escape", "command 2",
                                "closing"}));
}

// The form has two button boxes, both with an OK button. The first one supplies ids 1 and 2, and
// its OK becomes the single button that Return may press by default.
TEST_F(DialogTest, TheFirstButtonBoxGivesIdsAndTheOnlyAutoDefault)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    dialog.ShowModeless();
    QWidget* form = dialog.GetWidget().Get();
    ASSERT_NE(form, nullptr);
    auto* box = form->findChild<QDialogButtonBox*>("buttonBox");
    auto* second = form->findChild<QDialogButtonBox*>("secondBox");
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    EXPECT_EQ(GetControlResId(ok).GetId(), 1);
    EXPECT_EQ(GetControlResId(box->button(QDialogButtonBox::Cancel)).GetId(), 2);
    // The second box's OK must not share id 1, or its click would look like the dialog's own OK.
    EXPECT_NE(GetControlResId(second->button(QDialogButtonBox::Ok)).GetId(), 1);
    for (QPushButton* button : form->findChildren<QPushButton*>())
    {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->autoDefault(), button == ok);
    }
    EXPECT_EQ(form->focusWidget(), ok);
    EXPECT_EQ(dialog.GetState(), GuiDialog::DIALOG_SHOWN);
    // Closing this dialog as the last visible window must not make Qt quit the application.
    EXPECT_FALSE(form->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);

    // OK dispatches the command; the modeless dialog ends only through EndDialog.
    m_Log.clear();
    ok->click();
    EXPECT_EQ(m_Log, (DialogLog{"command 1", "closing"}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(DialogTest, FormsThatCannotRunChangeNothing)
{
    // No form has this id. The dialog gets no widget and stays in its first state, and not even
    // "init" is logged, whether it is shown modally or modeless.
    RecordingDialog missing(m_Log, ResId(9999));
    EXPECT_FALSE(missing.DoModal());
    missing.ShowModeless();
    EXPECT_EQ(missing.GetWidget().Get(), nullptr);
    EXPECT_EQ(missing.GetState(), GuiDialog::DIALOG_CREATED);
    EXPECT_TRUE(m_Log.empty());

    // A top widget that is no QDialog: initialised, never run, never ended.
    RecordingDialog plain(m_Log, ResId(kPlainForm));
    EXPECT_FALSE(plain.DoModal());
    EXPECT_EQ(m_Log, DialogLog{"init"});
    EXPECT_EQ(plain.GetState(), GuiDialog::DIALOG_INITIALISED);
    // The listener has no QDialog whose signals it could connect to, and it reports that instead
    // of failing.
    EXPECT_FALSE(DialogListenerQObject(&plain).IsConnected());
    // Ending a dialog that never ran must leave its state as it was.
    plain.EndDialog(true);
    EXPECT_EQ(plain.GetState(), GuiDialog::DIALOG_INITIALISED);
}

TEST_F(DialogTest, AResizedDialogReopensAtItsSizeFromTheSettingsFile)
{
    struct Case
    {
        ResId form;
        const wchar_t* label;
    };
    // The label is the key under which the size is stored: the number as text for a form given by
    // id, the name itself for a form given by name.
    const Case cases[] = {{ResId(kNameForm), L"9950"}, {ResId(L"NamedDialog"), L"NamedDialog"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToQString(c.label).toStdString());
        {
            // The inner block destroys this dialog before the application it ran under is
            // replaced.
            RecordingDialog dialog(m_Log, c.form);
            m_Responder.Answer()
                .Run([](QWidget* modal) {
                    // Opening at the form's own size shows that nothing is stored under this label
                    // yet. In the second case the entry for 9950 already exists and must not
                    // affect NamedDialog.
                    EXPECT_EQ(modal->size(), QSize(320, 200));
                    modal->resize(500, 300);
                })
                .Click(Control::Text("OK"));
            EXPECT_TRUE(dialog.DoModal());
        }
        // A new application reads the user's settings from the file.
        m_Application.reset();
        m_Application = std::make_unique<RecordingApplication>(RecordingApplication::MakeInfo(false));
        const TreeNode* sizes = m_Application->GetSettings()->GetUserNode(kSizesNode);
        ASSERT_NE(sizes, nullptr);
        const TreeNode* entry = sizes->FindChild(c.label);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetChildInt(L"Dialog_Width", 0), 500);
        EXPECT_EQ(entry->GetChildInt(L"Dialog_Height", 0), 300);

        RecordingDialog again(m_Log, c.form);
        QSize opened;
        // The size is copied while the dialog is open and compared after it has closed. Cancel
        // ends this run, so DoModal returns false.
        m_Responder.Answer().Run([&](QWidget* modal) { opened = modal->size(); }).Click(Control::Text("Cancel"));
        EXPECT_FALSE(again.DoModal());
        EXPECT_EQ(opened, QSize(500, 300));
    }
}

TEST_F(DialogTest, AFixedSizeDialogStoresNothing)
{
    RecordingDialog dialog(m_Log, ResId(kFixedForm));
    // The resize makes the size differ from the form's, so a dialog that stored sizes would have
    // something to write.
    m_Responder.Answer()
        .Run([](QWidget* modal) { modal->resize(modal->width() + 50, modal->height() + 50); })
        .Click(Control::Text("OK"));
    dialog.DoModal();
    // The whole node is missing, not just the entry for this form.
    EXPECT_EQ(m_Application->GetSettings()->GetUserNode(kSizesNode), nullptr);
}

TEST_F(DialogTest, StoredSizesThatCannotBeUsed)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    struct Case
    {
        const wchar_t* width;
        const wchar_t* height;
        QSize expected;
    };
    // Zero, negative, non-numeric or missing values make the form's 320 by 200 apply, even if the
    // other value is good. Values that are too large are cut to the screen separately for each
    // direction, so 450 by 100000 opens 450 wide and as high as the screen allows.
    const Case cases[] = {
        {L"0", L"0", QSize(320, 200)},      {L"-500", L"300", QSize(320, 200)},
        {L"wide", L"300", QSize(320, 200)}, {L"500", nullptr, QSize(320, 200)},
        {L"100000", L"100000", screen},     {L"450", L"100000", QSize(450, screen.height())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToQString(c.width).toStdString());
        auto* entry = new TreeNode(L"9950");
        entry->AddChild(new TreeNode(L"Dialog_Width", c.width));
        // A null height leaves the child out altogether, which is a different case from a height
        // of 0.
        if (c.height != nullptr)
            entry->AddChild(new TreeNode(L"Dialog_Height", c.height));
        TreeNode sizes(kSizesNode);
        sizes.AddChild(entry);
        m_Application->GetSettings()->SetUserNode(sizes);

        RecordingDialog dialog(m_Log, ResId(kNameForm));
        QSize opened;
        m_Responder.Answer().Run([&](QWidget* modal) { opened = modal->size(); }).Press(Qt::Key_Escape);
        dialog.DoModal();
        EXPECT_EQ(opened, c.expected);
    }
}

TEST_F(DialogTest, WithoutSettingsTheFormsSizeApplies)
{
    // The fixture's application has to go first, so that two never exist at the same time.
    m_Application.reset();
    GuiApplicationInfo info = RecordingApplication::MakeInfo(false);
    info.m_NoSettings = true;
    RecordingApplication application(info);
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    QSize opened;
    m_Responder.Answer()
        .Run([&](QWidget* modal) {
            opened = modal->size();
            // Resizing and then pressing OK is the path that would store a size. Without settings
            // it must still end normally with true.
            modal->resize(500, 300);
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ(opened, QSize(320, 200));
}

TEST_F(DialogTest, AccessibleNamesOnlyWhileAccessibilityIsActiveOrForced)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    dialog.ShowModeless();
    QWidget* form = dialog.GetWidget().Get();
    auto* help = form->findChild<QPushButton*>("helpButton");
    auto* label = form->findChild<QLabel*>("nameLabel");
    // Nothing has asked for accessibility yet, so the names stay empty although the dialog is
    // already shown.
    EXPECT_TRUE(help->accessibleName().isEmpty());

    // Forcing the names works on a dialog that is already open and takes them from the visible
    // texts.
    dialog.SetAccessibleNames(true);
    EXPECT_EQ(help->accessibleName(), "Help");
    EXPECT_EQ(label->accessibleName(), "Name:");

    // A screen reader asking for an interface makes accessibility active.
    RecordingDialog second(m_Log, ResId(kNameForm));
    QObject probe;
    // The probe is a plain QObject and gets no interface, but the request alone switches
    // accessibility on for the application.
    EXPECT_EQ(GuiWindowedApplication::CreateAccessibleInterface(QString(), &probe), nullptr);
    ASSERT_TRUE(m_Application->IsAccessibilityActive());
    second.ShowModeless();
    QWidget* secondForm = second.GetWidget().Get();
    EXPECT_EQ(secondForm->findChild<QPushButton*>("helpButton")->accessibleName(), "Help");
    const QPushButton* ok = secondForm->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    // Compared with the button's own text rather than a fixed word, since Qt picks and translates
    // the texts of standard buttons.
    EXPECT_EQ(ok->accessibleName(), ok->text());
}

TEST_F(DialogTest, TheDialogIsOnTheModalStackOnlyWhileItRuns)
{
    RecordingDialog dialog(m_Log, ResId(kNameForm));
    ApplicationModalDialogStack* stack = m_Application->GetModalDialogStack();
    m_Responder.Answer()
        .Run([&](QWidget*) {
            EXPECT_EQ(stack->GetCount(), 1);
            EXPECT_EQ(stack->Top(), &dialog);
        })
        .Click(Control::Text("Cancel"));
    dialog.DoModal();
    EXPECT_EQ(stack->GetCount(), 0);
}

TEST_F(DialogTest, KelQDialogTakesItsFocusPolicyFromTheDialog)
{
    for (bool accepts : {true, false})
    {
        SCOPED_TRACE(accepts);
        RecordingDialog dialog(m_Log, ResId(kNameForm));
        dialog.m_AcceptsFocus = accepts;
        dialog.ShowModeless();
        // The cast succeeds only if the form loader created the top widget as a KelQDialog and not
        // as a plain QDialog.
        auto* widget = qobject_cast<KelQDialog*>(dialog.GetWidget().Get());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->GetDialog(), &dialog);
        EXPECT_EQ(widget->focusPolicy(), accepts ? Qt::TabFocus : Qt::NoFocus);
    }
    // Without a dialog to ask, the widget falls back to accepting the focus.
    KelQDialog alone(nullptr);
    EXPECT_TRUE(alone.ShouldAcceptKeyboardFocus());
    EXPECT_EQ(alone.focusPolicy(), Qt::TabFocus);
}

namespace {

// A masker that records its runs and the lists it made, and knows when one is deleted.
struct MaskerLog
{
    // The masker is registered as a bare function and gets no log passed in, so it shares this
    // one, which is created on first use.
    static DialogLog& Lines()
    {
        static DialogLog lines;
        return lines;
    }
};

// Its destructor writes to the log, which makes the moment of deletion visible between the other
// lines. The number tells which list it was.
class RecordedMaskList : public IFormMaskList
{
public:
    explicit RecordedMaskList(int number) : m_Number(number) {}
    ~RecordedMaskList() override { MaskerLog::Lines().push_back("list " + std::to_string(m_Number) + " deleted"); }

private:
    int m_Number;
};

// Reads a property of the form's name field, so it needs a loaded widget and a form that has this
// field. The caller takes over the returned list.
IFormMaskList* RecordingMasker(GuiWindow* dialog)
{
    // Counts for the life of the process. The test below expects lists 1 and 2, so nothing else
    // may run this masker before it.
    static int lists = 0;
    auto* field = qobject_cast<QLineEdit*>(dialog->GetWidget().Get()->findChild<QLineEdit*>("nameField"));
    MaskerLog::Lines().push_back("mask " + field->property("KelMask").toString().toStdString());
    return new RecordedMaskList(++lists);
}

} // namespace

TEST_F(DialogTest, TheRegisteredMaskerRunsAfterInitAndItsListLivesWithTheDialog)
{
    SetFormMasker(RecordingMasker);
    DialogLog& lines = MaskerLog::Lines();
    {
        RecordingDialog dialog(lines, ResId(kNameForm));
        dialog.ShowModeless();
        // The mask line comes between "init" and "shown": the masker sees the fields after
        // initialisation and before the user does. A modeless dialog adds nothing to the modal
        // stack, hence 0.
        EXPECT_EQ(lines, (DialogLog{"init", "mask int", "shown, stack 0"}));
        // A second show masks again; the new list replaces the old one.
        lines.clear();
        dialog.ShowModeless();
        // The second list is made before the first is deleted, as "mask int" comes ahead of "list
        // 1 deleted".
        EXPECT_EQ(lines, (DialogLog{"init", "mask int", "list 1 deleted", "shown, stack 0"}));
        lines.clear();
    }
    EXPECT_EQ(lines, DialogLog{"list 2 deleted"});
    // The registration is global; left in place, it would mask the dialogs of later tests too.
    SetFormMasker(nullptr);
}

TEST_F(DialogTest, WithoutAVisibleParentTheModalDialogOpensCentred)
{
    // The parent's widget is never shown, so there is no visible window to centre on and the
    // screen serves instead.
    GuiWindow hiddenParent(GuiWidgetHandle(new QWidget()));
    hiddenParent.SetOwnsWidget(true);
    RecordingDialog dialog(m_Log, ResId(kNameForm), &hiddenParent);
    QPoint centre;
    // The frame is measured while the dialog is open, since the form is no longer on screen once
    // DoModal returns.
    m_Responder.Answer().Run([&](QWidget* modal) { centre = modal->frameGeometry().center(); }).Press(Qt::Key_Escape);
    dialog.DoModal();
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    // Horizontal and vertical distances are added up; a total of 2 pixels allows for halves
    // rounded away when centring.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

TEST(DialogTitle, TheClassNameIsAppendedOnlyWithTheDiagnosticOption)
{
    DialogLog log;
    RecordingDialog dialog(log, ResId(kNameForm));
    Kel::String title(L"Name");
    // With the option off the title must come back unchanged, which the next line checks before
    // the option is set.
    GuiDialog::AppendClassNameToTitle(&dialog, title);
    EXPECT_EQ(ToQString(title), "Name");
    GetDebugSettings().SetOptionValue(L"AppendClassNameToDialogTitles", true);
    GuiDialog::AppendClassNameToTitle(&dialog, title);
    const QString shown = ToQString(title);
    // Only the frame of the text and the bare class name are checked, so a qualified name inside
    // the brackets passes as well.
    EXPECT_TRUE(shown.startsWith("Name [") && shown.endsWith("]") && shown.contains("RecordingDialog"))
        << shown.toStdString();
}
