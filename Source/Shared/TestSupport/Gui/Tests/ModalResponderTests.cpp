// The responders themselves: what they record, and the failures a test gets for a
// modal window nothing answers and for an answer nothing takes.
#include "TestSupport/Gui/AlertResponder.h"
#include "TestSupport/Gui/DialogResponder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>

using namespace TestSupport;

namespace {

// A dialog with a label, a field and OK/Cancel wired to accept and reject.
std::unique_ptr<QDialog> MakeDialog()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle("Question");
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel("Your name:"));
    auto* field = new QLineEdit();
    field->setObjectName("field");
    field->setProperty("KelId", 7);
    layout->addWidget(field);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(box);
    field->setFocus();
    return dialog;
}

// Runs the statement, keeping the failures it reports instead of failing the test.
template <typename F>
std::vector<std::string> Failures(F statement)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        statement();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

} // namespace

TEST(ModalResponder, TypesClicksAndRecordsWhatTheDialogShowed)
{
    auto dialog = MakeDialog();
    DialogResponder responder;
    responder.Answer().Type(Control::Id(7), "Ada").Click(Control::Text("OK"));
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("field")->text(), "Ada");
    ASSERT_EQ(responder.Seen().size(), 1u);
    const SeenModal& seen = responder.Seen().front();
    EXPECT_EQ(seen.className, "QDialog");
    EXPECT_EQ(seen.title, "Question");
    EXPECT_EQ(seen.texts, std::vector<std::string>{"Your name:"});
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(seen.focus, "field");
}

TEST(ModalResponder, AWindowNothingAnswersFailsAndIsClosed)
{
    auto dialog = MakeDialog();
    // An alert responder does not answer dialogs.
    auto alerts = std::make_unique<AlertResponder>();
    alerts->AnswerWith("OK");
    int result = -1;
    const std::vector<std::string> failures = Failures([&] { result = dialog->exec(); });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no responder has an answer for: QDialog 'Question' | Your name:"), std::string::npos)
        << failures[0];
    // The answer no window took fails the test when its responder goes.
    EXPECT_EQ(alerts->PendingAnswers(), 1);
    const std::vector<std::string> untaken = Failures([&] { alerts.reset(); });
    ASSERT_EQ(untaken.size(), 1u);
    EXPECT_NE(untaken[0].find("1 answer(s) that no modal window took"), std::string::npos) << untaken[0];
}

TEST(ModalResponder, AStepNamingAMissingControlFailsAndClosesTheWindow)
{
    auto dialog = MakeDialog();
    DialogResponder responder;
    responder.Answer().Click(Control::Name("nowhere")).Click(Control::Text("OK"));
    int result = -1;
    const std::vector<std::string> failures = Failures([&] { result = dialog->exec(); });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_GE(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no control with name 'nowhere'"), std::string::npos) << failures[0];
}
