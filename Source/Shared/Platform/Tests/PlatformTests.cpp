/*
 * Checks the alert presenter, the logs folder, UTF-8 validation and encoding, basic system facts
 * and the machine number. The presenter is shared by the whole process, so a test that installs
 * its own has to remove it before that object goes out of scope. The logs folder is steered only
 * through environment variables, which are changed between calls to show their order of
 * precedence.
 */
#include "Platform/PlatformAlert.h"
#include "Platform/PlatformLogsFolder.h"
#include "Platform/PlatformMachineIdentity.h"
#include "Platform/PlatformSystemInfo.h"
#include "TestSupport/StandardErrorCapture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Answers SUPPRESS where the default presenter answers CONTINUE, so the answer alone shows which
// of the two was asked.
class Responder : public Platform::AlertPresenter
{
public:
    void ShowMessage(const std::string& title, const std::string& text) override { shown += title + "|" + text; }
    Platform::AssertionAnswer AskAssertion(const std::string&, const std::string&) override
    {
        return Platform::AssertionAnswer::SUPPRESS;
    }
    std::string shown;
};

} // namespace

TEST(PlatformTests, DefaultPresenterWritesToStandardErrorAndAnswersContinue)
{
    TestSupport::StandardErrorCapture capture;
    Platform::GetAlertPresenter().ShowMessage("Message", "disk full");
    EXPECT_EQ(Platform::AssertionAnswer::CONTINUE,
              Platform::GetAlertPresenter().AskAssertion("Assertion Failed", "x > 0"));
    EXPECT_EQ("Message: disk full\nAssertion Failed: x > 0\n", capture.Text());
}

TEST(PlatformTests, InstalledPresenterReplacesDefaultUntilRemoved)
{
    Responder responder;
    // The call returns the presenter that was in place, and installing nullptr later must bring
    // that same object back.
    Platform::AlertPresenter* previous = Platform::SetAlertPresenter(&responder);
    Platform::GetAlertPresenter().ShowMessage("T", "text");
    EXPECT_EQ("T|text", responder.shown);
    EXPECT_EQ(Platform::AssertionAnswer::SUPPRESS, Platform::GetAlertPresenter().AskAssertion("T", "a"));
    EXPECT_EQ(&responder, Platform::SetAlertPresenter(nullptr));
    EXPECT_EQ(previous, &Platform::GetAlertPresenter());
}

TEST(PlatformTests, LogsFolderFollowsEnvironment)
{
    ::setenv("QV_LOG_DIR", "/x/logs/", 1);
    ::setenv("XDG_STATE_HOME", "/x/state", 1);
    ::setenv("HOME", "/x/home", 1);
    // QV_LOG_DIR wins over the other two variables, and its trailing slash is dropped.
    EXPECT_EQ("/x/logs", Platform::GetUserLogsFolder());
    ::setenv("QV_LOG_DIR", "", 1);
    // An empty variable counts as unset, so XDG_STATE_HOME decides.
    EXPECT_EQ("/x/state", Platform::GetUserLogsFolder());
    ::unsetenv("QV_LOG_DIR");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ("/x/home/.local/state", Platform::GetUserLogsFolder());
}

TEST(PlatformTests, Utf8ChecksAndEncoding)
{
    EXPECT_TRUE(Platform::IsValidUtf8("plain"));
    EXPECT_TRUE(Platform::IsValidUtf8("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB5"));
    // In order: a lead byte with nothing after it, an overlong slash, the surrogate U+D800,
    // U+110000, a byte that UTF-8 does not use, and a stray continuation byte.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "a\x80"})
        EXPECT_FALSE(Platform::IsValidUtf8(bad)) << bad;

    std::string utf8;
    EXPECT_TRUE(Platform::WideToUtf8(L"A\u00fc\u20ac\U0001F3B5", utf8));
    EXPECT_EQ("A\xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xB5", utf8);
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_FALSE(Platform::WideToUtf8(surrogate, utf8));
}

TEST(PlatformTests, SystemInformation)
{
    EXPECT_FALSE(Platform::GetKernelRelease().empty());
    EXPECT_EQ(0, Platform::GetDesktopSystemVersionValue());
    EXPECT_EQ(sizeof(void*) == 8, Platform::Is64BitCapable());
}

TEST(PlatformTests, MachineNumberIsTheIdsLeadingEightHexDigits)
{
    // Exactly the first eight characters count: "deadBEEF99" gives 0xDEADBEEF and ignores the 99.
    // Fewer than eight, or a character among them that is not a hex digit, even a leading space,
    // gives 0.
    const struct
    {
        const char* idText;
        uint32_t number;
    } cases[] = {
        {"0123abcdef0123456789abcdef012345", 0x0123ABCDu},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"deadBEEF99", 0xDEADBEEFu},
        {"1234567", 0},
        {"1234567g", 0},
        {" 12345678", 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.idText);
        EXPECT_EQ(c.number, Platform::MachineNumberFromIdText(c.idText));
    }
    EXPECT_EQ(Platform::MachineNumberFromIdText(Platform::GetMachineIdText()), Platform::GetMachineNumber());
    EXPECT_FALSE(Platform::GetComputerName().empty());
}
