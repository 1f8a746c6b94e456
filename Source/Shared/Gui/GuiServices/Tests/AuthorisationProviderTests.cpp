#include "AppServicesTestSupport.h"

#include "Gui/GuiServices/AuthorisationProvider.h"
#include "Gui/GuiServices/Settings.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace AppServicesTest;

namespace {

const uid_t kUnprivilegedUid = 65534;

bool Ask(const Platform::ConsoleUser* user, const std::string& group)
{
    return MacAuthorisationProvider(user, group).IsAdministrator();
}

// The answer with no console user, for a program run by an unprivileged user.
bool AnswerAsUnprivilegedProgram()
{
    if (getuid() != 0)
        return Ask(nullptr, "root");
    pid_t child = fork();
    if (child == 0)
    {
        if (setgid(kUnprivilegedUid) != 0 || setuid(kUnprivilegedUid) != 0)
            _exit(2);
        _exit(Ask(nullptr, "root") ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2);
    return WEXITSTATUS(status) == 1;
}

} // namespace

TEST(AuthorisationProvider, RootAlwaysAdministers)
{
    Platform::ConsoleUser root{"root", 0, 0};
    EXPECT_TRUE(Ask(&root, "no-such-group"));
    EXPECT_EQ(Ask(nullptr, "no-such-group"), getuid() == 0);
    EXPECT_EQ(IsCurrentUserAdministrator(), getuid() == 0 || MacAuthorisationProvider().IsAdministrator());
}

TEST(AuthorisationProvider, NoConsoleUserAndAnUnprivilegedProgram)
{
    EXPECT_FALSE(AnswerAsUnprivilegedProgram());
}

TEST(AuthorisationProvider, GroupMembershipDecidesForOtherUsers)
{
    // The user named root belongs to the group root: test it as an unprivileged id.
    Platform::ConsoleUser member{"root", 4321, 0};
    EXPECT_TRUE(Ask(&member, "root"));
    EXPECT_FALSE(Ask(&member, "ROOT"));
    EXPECT_FALSE(Ask(&member, "roots"));
    EXPECT_FALSE(Ask(&member, "admin"));
    // A name too long for the lookup's buffer: only the user id decides.
    Platform::ConsoleUser longName{std::string(120, 'r'), 4321, 0};
    EXPECT_FALSE(Ask(&longName, "root"));
    Platform::ConsoleUser unknown{"no-such-user-here", 4321, 0};
    EXPECT_TRUE(Ask(&unknown, "root")); // its primary group still counts
}

TEST(AuthorisationProvider, TheGroupIsAMachineSetting)
{
    EXPECT_EQ(MacAuthorisationProvider::GetAdministratorGroupName(), "admin");
    GuiApplication app(MakeInfo(), 0, nullptr);
    EXPECT_EQ(MacAuthorisationProvider::GetAdministratorGroupName(), "admin");
    app.GetSettings()->SetMachineNode(TreeNode(L"AdministratorGroup", L"wheel"));
    EXPECT_EQ(MacAuthorisationProvider::GetAdministratorGroupName(), "wheel");
    // The user store has no say in it.
    app.GetSettings()->SetMachineNode(TreeNode(L"AdministratorGroup", L""));
    app.GetSettings()->SetUserNode(TreeNode(L"AdministratorGroup", L"users"));
    EXPECT_EQ(MacAuthorisationProvider::GetAdministratorGroupName(), "admin");
}
