// The input and about dialogs over the "GuiWindowing" forms, run modally and answered
// by the dialog responder.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/Composite/BasicAboutDialog.h"
#include "Gui/Windows/Composite/GenericInputDialog.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "TestSupport/Gui/DialogResponder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using TestSupport::Control;
using TestSupport::DialogResponder;
using TestSupport::SeenModal;

namespace {

// Object names of the form's two edits: the first is visible in plain mode, the second in password
// mode.
const QString kPlainField = QStringLiteral("IDC_EDIT");
const QString kPasswordField = QStringLiteral("IDC_PASSWORD_EDIT");

class InputDialogTest : public testing::Test
{
protected:
    InputDialogTest()
    {
        // Members are constructed before this body runs, so the application object already exists
        // when the modules register.
        RegisterGuiControls();
        RegisterGuiWindowingModule();
    }

    static QLineEdit* Field(QWidget* modal, const QString& name) { return modal->findChild<QLineEdit*>(name); }
    static bool OkEnabled(QWidget* modal) { return Control::Text("OK").FindIn(modal)->isEnabled(); }

    GuiApplication m_Application{
        GuiApplicationInfo(L"Vorn", L"QV Short", L"QV Product", L"", L"Preferences", L"org.example.CompositeTest", L""),
        0, nullptr};
    DialogResponder m_Responder;
};

} // namespace

TEST_F(InputDialogTest, OkNeedsMoreThanBlanks)
{
    GenericInputDialog dialog(nullptr, L"Password", L"Teacher password:", L"");
    // DoModal blocks until the dialog ends, so the whole answer is queued beforehand and its steps
    // run in order inside that call.
    m_Responder.Answer()
        .Run([](QWidget* modal) { EXPECT_FALSE(OkEnabled(modal)); })
        .Type(Control::Name(kPlainField), "   ")
        .Run([](QWidget* modal) { EXPECT_FALSE(OkEnabled(modal)); })
        .Type(Control::Name(kPlainField), "  a")
        .Run([](QWidget* modal) { EXPECT_TRUE(OkEnabled(modal)); })
        .Press(Qt::Key_Return);
    EXPECT_TRUE(dialog.DoModal());
    // Blanks matter only for enabling OK. The text itself is not trimmed, so both leading blanks
    // of "  a" come back.
    EXPECT_EQ(ToQString(dialog.GetText()), "  a");
    const SeenModal& seen = m_Responder.Seen().front();
    EXPECT_EQ(seen.title, "Password");
    EXPECT_EQ(seen.texts.front(), "Teacher password:");
}

TEST_F(InputDialogTest, CancelKeepsTheInitialText)
{
    // Key 0 stands for a click on Cancel, the other value for a press of Escape. Both ways out
    // must answer false and give back "start", although the field held "other" by then.
    for (int key : {0, int(Qt::Key_Escape)})
    {
        SCOPED_TRACE(key);
        GenericInputDialog dialog(nullptr, L"Name", L"Name:", L"start");
        auto& answer = m_Responder.Answer().Type(Control::Name(kPlainField), "other");
        if (key == 0)
            answer.Click(Control::Text("Cancel"));
        else
            answer.Press(key);
        EXPECT_FALSE(dialog.DoModal());
        EXPECT_EQ(ToQString(dialog.GetText()), "start");
    }
}

TEST_F(InputDialogTest, TheFieldHasTheFocusWithItsTextSelected)
{
    // The prompt carries tags and an ampersand on purpose: a label that interpreted either would
    // not show the text as it was passed in.
    GenericInputDialog dialog(nullptr, L"Name", L"<b>Name</b> & more:", L"hello");
    m_Responder.Answer()
        .Run([](QWidget* modal) {
            QLineEdit* field = Field(modal, kPlainField);
            EXPECT_EQ(modal->focusWidget(), field);
            EXPECT_EQ(field->selectedText(), "hello");
            // The prompt is shown as it stands.
            EXPECT_EQ(modal->findChild<QLabel*>("IDC_MESSAGE")->textFormat(), Qt::PlainText);
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ(m_Responder.Seen().front().focus, "IDC_EDIT");
    EXPECT_EQ(m_Responder.Seen().front().texts.front(), "<b>Name</b> & more:");
    EXPECT_EQ(ToQString(dialog.GetText()), "hello");
}

TEST_F(InputDialogTest, PasswordModeMasksTheTextInThePlainFieldsPlace)
{
    QPoint plainPlace;
    {
        // This dialog runs only to record where the plain field sits; it is cancelled at once. The
        // position is then compared with that of the masked field in the second dialog.
        GenericInputDialog plain(nullptr, L"Password", L"Password:", L"");
        m_Responder.Answer()
            .Run([&](QWidget* modal) { plainPlace = Field(modal, kPlainField)->pos(); })
            .Press(Qt::Key_Escape);
        plain.DoModal();
    }
    GenericInputDialog dialog(nullptr, L"Password", L"Password:", L"");
    dialog.SetPasswordMode(true);
    m_Responder.Answer()
        .Type(Control::Name(kPasswordField), "s3cret")
        .Run([&](QWidget* modal) {
            QLineEdit* masked = Field(modal, kPasswordField);
            // Both edits exist in the form in either mode, so the test checks that exactly the
            // masked one is visible, as well as its echo mode.
            EXPECT_TRUE(masked->isVisible());
            EXPECT_FALSE(Field(modal, kPlainField)->isVisible());
            EXPECT_EQ(masked->echoMode(), QLineEdit::Password);
            EXPECT_EQ(masked->pos(), plainPlace);
            EXPECT_EQ(modal->focusWidget(), masked);
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ(ToQString(dialog.GetText()), "s3cret");
}

TEST_F(InputDialogTest, TheFieldHoldsAtMost32767Characters)
{
    GenericInputDialog dialog(nullptr, L"Long", L"Text:", L"");
    // 40000 characters go in and 32767 come out: the surplus is cut off, and OK still accepts the
    // shortened text.
    m_Responder.Answer().SetText(Control::Name(kPlainField), QString(40000, 'x')).Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ(dialog.GetText().GetLength(), 32767u);
}

TEST_F(InputDialogTest, AboutShowsTheProductNameAndVersion)
{
    // The two names given to the application must not be mixed up: the text uses the product name
    // "QV Product" with the version on a second line, while the title uses the short name "QV
    // Short".
    BasicAboutDialog dialog(&m_Application, nullptr);
    m_Responder.Answer()
        .Run([](QWidget* modal) {
            EXPECT_EQ(modal->findChild<QLabel*>("IDC_ABOUTTEXT")->text(), "QV Product\n7.1.0.54");
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ(m_Responder.Seen().front().title, "About QV Short");
}

namespace {

// Records whether the field had its mask when OnInitDialog ran.
class MaskedDialog : public GuiDialog
{
public:
    MaskedDialog() : GuiDialog(ResId(9960)) {}

    // Starts as true so that the test's expectation of false also fails if OnInitDialog never ran.
    bool m_MaskedAtInit = true;

    void OnInitDialog() override
    {
        m_MaskedAtInit = GetWidget().Get()->findChild<QLineEdit*>("percentField")->validator() != nullptr;
    }
    void OnCommand(const ControlId& id) override
    {
        // Named ids are skipped first because they carry no useful number. OK ends the dialog with
        // true and Cancel with false; other commands leave it open.
        if (!id.IsNamed() && (id.GetId() == kOkId || id.GetId() == kCancelId))
            EndDialog(id.GetId() == kOkId);
    }
};

} // namespace

TEST_F(InputDialogTest, AKelMaskFieldIsMaskedAfterInitThroughTheRegisteredMasker)
{
    MaskedDialog dialog;
    QString typed;
    m_Responder.Answer()
        .Type(Control::Id(31), "4x2")
        .Run([&](QWidget* modal) { typed = modal->findChild<QLineEdit*>("percentField")->text(); })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_FALSE(dialog.m_MaskedAtInit);
    EXPECT_EQ(typed, "42");
}
