/*
 * Drives error values from construction through translation into text to reporting, and checks
 * what reaches the user as an alert and what reaches standard error. The installed translator, the
 * alert presenter and the output suppression switch are shared by the whole process. A test that
 * changes one of them therefore has to set it back before it ends, or later tests see other texts
 * or lose their output. AlertResponder does this through its lifetime; translators and suppression
 * are reset by hand.
 */
#include "Utils/DefaultErrorTranslator.h"
#include "Utils/Error.h"
#include "Utils/ErrorReporting.h"
#include "Utils/ErrorTranslator.h"
#include "Utils/ProtocolErrorCodes.h"

#include "Platform/PlatformAlert.h"
#include "TestSupport/StandardErrorCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::wstring Text(const Kel::String& s)
{
    return s.c_str();
}

// Answers alerts for the user and keeps what they showed.
class AlertResponder : public Platform::AlertPresenter
{
public:
    // The object registers its own address, so it must be unregistered before it dies. The
    // destructor installs null rather than an earlier presenter, so two responders must not
    // overlap.
    AlertResponder() { Platform::SetAlertPresenter(this); }
    ~AlertResponder() override { Platform::SetAlertPresenter(nullptr); }
    void ShowMessage(const std::string& title, const std::string& text) override
    {
        shown.push_back(title + "|" + text);
    }
    Platform::AssertionAnswer AskAssertion(const std::string&, const std::string&) override
    {
        return Platform::AssertionAnswer::CONTINUE;
    }
    std::vector<std::string> shown;
};

// Gives fixed answers so that a test can tell the installed translator's text from the built-in
// one. It keeps the pointer it is given, so the text must outlive it; the tests pass literals.
class FixedTranslator : public ErrorTranslator
{
public:
    explicit FixedTranslator(const wchar_t* text, bool handlesDisplay = false) :
        m_Text(text),
        m_HandlesDisplay(handlesDisplay)
    {
    }
    Kel::String Translate(const Error&) override { return Kel::String(m_Text); }
    Kel::String TranslateSystemError(int code) override { return Kel::String(L"system " + std::to_wstring(code)); }
    bool HandlesDisplay() override { return m_HandlesDisplay; }
    // Shows nothing and keeps the code, so a test can count how often display was handed over.
    void Display(const Error& error) override { displayed.push_back(error.GetCode()); }
    std::vector<int> displayed;

private:
    const wchar_t* m_Text;
    bool m_HandlesDisplay;
};

} // namespace

TEST(ErrorTests, DefaultTranslationTable)
{
    struct Case
    {
        Error error;
        const wchar_t* expected;
    };
    // The number shown is category * 10000 + code: 18 and 301 give 180301, 18 and -1 give 179999,
    // -3 and 7 give -29993. A code of 10000 or more runs into the category part, as 99 and 12345
    // give 1002345. Category 0 yields SUCCESS whatever the code or message. The message follows
    // the first line break, and a detail adds one more break before itself, even when the message
    // is empty.
    const Case cases[] = {
        {Error(0, 5), L"SUCCESS"},
        {Error(0, 0, Kel::String(L"ignored")), L"SUCCESS"},
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY), L"Error: 180301\n"},
        {Error(18, 301, Kel::String(), Kel::String(L"the detail")), L"Error: 180301\n\nthe detail"},
        {Error(18, PROTOCOL_SOCKET_FAILED, Kel::String(L"Error creating socket: "), Kel::String(L"in use")),
         L"Error: 180314\nError creating socket: \nin use"},
        {Error(18, 302, Kel::String(L"no server")), L"Error: 180302\nno server"},
        {Error(18, -1), L"Error: 179999\n"},
        {Error(99, 12345), L"Error: 1002345\n"},
        {Error(-3, 7), L"Error: -29993\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.expected), Text(TranslateError(c.error))) << c.expected;
}

TEST(ErrorTests, ValueCopiesAllFieldsAndKnowsFailure)
{
    const Error none;
    EXPECT_FALSE(none.IsError());
    EXPECT_FALSE(kNoError.IsError());
    EXPECT_EQ(0, kNoError.GetCode());
    EXPECT_TRUE(Error(18, 0).IsError()); // the category decides, never the code
    EXPECT_FALSE(Error(0, 301).IsError());

    Error e(18, 320, Kel::String(L"m"), Kel::String(L"d"));
    Error copy = e;
    EXPECT_EQ(18, copy.GetCategory());
    EXPECT_EQ(320, copy.GetCode());
    EXPECT_EQ(std::wstring(L"m"), Text(copy.GetMessage()));
    EXPECT_EQ(std::wstring(L"d"), Text(copy.GetDetail()));
    EXPECT_EQ(180320, copy.GetKey());
    // Self-assignment must leave the fields intact.
    copy = copy;
    EXPECT_EQ(320, copy.GetCode());
}

TEST(ErrorTests, RegisteredNameAppearsAndFirstRegistrationStays)
{
    RegisterErrorName(7, 3, "FIRST_NAME");
    RegisterErrorName(7, 3, "SECOND_NAME");
    // A null name is accepted and reads back as an empty one.
    RegisterErrorName(7, 4, nullptr);
    EXPECT_EQ(std::wstring(L"FIRST_NAME"), Text(GetErrorName(Error(7, 3))));
    EXPECT_EQ(std::wstring(), Text(GetErrorName(Error(7, 4))));
    // The name goes in parentheses after the number, 7 * 10000 + 3, and before the line break that
    // precedes the message.
    EXPECT_EQ(std::wstring(L"Error: 70003 (FIRST_NAME)\nmsg"), Text(TranslateError(Error(7, 3, Kel::String(L"msg")))));
}

TEST(ErrorTests, ReportShowsOnceAndCopiesCarryTheFlag)
{
    AlertResponder responder;
    TestSupport::StandardErrorCapture capture;
    Error e(18, 306);
    // Copied while still unreported, so it keeps its own clear flag and can raise a second alert
    // later; the copy made after reporting stays silent.
    Error before = e;
    e.Report();
    e.Report();
    EXPECT_TRUE(e.WasReported());
    Error after = e;
    after.Report();
    EXPECT_EQ(1u, responder.shown.size());
    before.Report();
    ASSERT_EQ(2u, responder.shown.size());
    EXPECT_EQ("Message|Error: 180306\n", responder.shown[0]);
    // Standard error gets the translated text plus one more line break per report, and two reports
    // got through.
    EXPECT_EQ("Error: 180306\n\nError: 180306\n\n", capture.Text());

    // Category 0 is no error, so Report neither shows it nor marks it.
    Error success(0, 9);
    success.Report();
    EXPECT_FALSE(success.WasReported());
    EXPECT_EQ(2u, responder.shown.size());
}

TEST(ErrorTests, QuietOrSuppressedReportShowsNothingButMarksReported)
{
    AlertResponder responder;
    TestSupport::StandardErrorCapture capture;
    Error quiet(18, 302);
    quiet.Report(true);
    EXPECT_TRUE(quiet.WasReported());

    // Suppression also covers ReportError, which takes plain text. It must be lifted again before
    // the test ends.
    SetErrorOutputSuppressed(true);
    Error suppressed(18, 302);
    suppressed.Report();
    EXPECT_TRUE(suppressed.WasReported());
    ReportError(Kel::String(L"not shown"));
    SetErrorOutputSuppressed(false);

    EXPECT_TRUE(responder.shown.empty());
    EXPECT_EQ("", capture.Text());
}

TEST(ErrorTests, InstalledTranslatorTranslatesDisplaysAndFallsBack)
{
    FixedTranslator custom(L"custom text");
    ErrorTranslator::SetTranslator(&custom);
    EXPECT_EQ(std::wstring(L"custom text"), Text(TranslateError(Error(18, 301))));
    // FromSystemError asks the installed translator for the system text and stores the answer as
    // the detail.
    EXPECT_EQ(std::wstring(L"system 13"), Text(Error::FromSystemError(18, 314, 13).GetDetail()));

    // An empty translation counts as none, and the default text is used instead.
    FixedTranslator empty(L"");
    ErrorTranslator::SetTranslator(&empty);
    EXPECT_EQ(std::wstring(L"Error: 180301\n"), Text(TranslateError(Error(18, 301))));

    AlertResponder responder;
    FixedTranslator displaying(L"shown by the application", true);
    ErrorTranslator::SetTranslator(&displaying);
    Error e(18, 321);
    e.Report(true); // quiet does not stop a translator that displays itself
    e.Report();
    // Two calls leave one entry: the first Report displays and marks the error, and the second
    // stops at the mark.
    EXPECT_EQ(std::vector<int>{321}, displaying.displayed);
    EXPECT_TRUE(responder.shown.empty());
    // Restores the default while the local translators still exist. An ASSERT added above could
    // return early and leave a pointer to a destroyed object installed.
    ErrorTranslator::SetTranslator(&DefaultErrorTranslator::Get());
}

TEST(ErrorTests, NullTranslatorFallsBackInsteadOfCrashing)
{
    ErrorTranslator::SetTranslator(nullptr);
    EXPECT_EQ(nullptr, ErrorTranslator::GetInstalledTranslator());
    EXPECT_EQ(std::wstring(L"Error: 180326\n"), Text(TranslateError(Error(18, 326))));
    // Without a translator the text has a colon, "SYSERR: 98"; the default translator writes
    // "SYSERR 98".
    EXPECT_EQ(std::wstring(L"SYSERR: 98"), Text(Error::FromSystemError(18, 314, 98).GetDetail()));

    AlertResponder responder;
    TestSupport::StandardErrorCapture capture;
    Error e(18, 326);
    // Reporting still reaches the alert presenter when no translator is installed.
    e.Report();
    EXPECT_EQ(1u, responder.shown.size());
    ErrorTranslator::SetTranslator(&DefaultErrorTranslator::Get());
}

// Needs the default translator to be installed. The system text goes into the detail and the
// message stays empty.
TEST(ErrorTests, DefaultSystemErrorText)
{
    const Error e = Error::FromSystemError(18, 314, 98);
    EXPECT_EQ(18, e.GetCategory());
    EXPECT_EQ(314, e.GetCode());
    EXPECT_TRUE(e.GetMessage().IsEmpty());
    EXPECT_EQ(std::wstring(L"SYSERR 98"), Text(e.GetDetail()));
}
