/*
 * Decides whether the console user is an administrator: root is one, and so is a member of the
 * configured group. The constructors run the test once and IsAdministrator returns the stored
 * answer, so a later change of groups needs a new provider.
 */
#include "Gui/GuiServices/AuthorisationProvider.h"

#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/Settings.h"
#include "Utils/TextEncodings.h"
#include "Utils/TreeNode.h"

#include <memory>
#include <unistd.h>
#include <vector>

const char kDefaultAdministratorGroup[] = "admin";
const char kAdministratorGroupSetting[] = "AdministratorGroup";

namespace {
// The same text as kAdministratorGroupSetting in wide characters, used for the node lookup; change
// both together.
const wchar_t kAdministratorGroupLabel[] = L"AdministratorGroup";
}

namespace {
const int kMaxGroups = 500;
const uid_t kRootUid = 0;
// The console user's name must fit this buffer, with its NUL, to have its groups read.
const size_t kUserNameBufferSize = 100;
} // namespace

MacAuthorisationProvider::MacAuthorisationProvider() : m_IsAdministrator(false)
{
    Platform::ConsoleUser user;
    bool found = Platform::GetConsoleUser(user);
    Test(found ? &user : nullptr, GetAdministratorGroupName());
}

MacAuthorisationProvider::MacAuthorisationProvider(const Platform::ConsoleUser* consoleUser,
                                                   const std::string& groupName) :
    m_IsAdministrator(false)
{
    Test(consoleUser, groupName);
}

void MacAuthorisationProvider::Test(const Platform::ConsoleUser* consoleUser, const std::string& groupName)
{
    m_IsAdministrator = false;
    // Used when there is no console user. No groups are read then, so only root passes.
    uid_t uid = getuid();
    if (consoleUser)
    {
        uid = consoleUser->uid;
        std::vector<gid_t> groups;
        // At most 99 bytes of name fit beside the NUL. A longer name only skips the group test;
        // user id 0 still passes below.
        if (!consoleUser->name.empty() && consoleUser->name.size() < kUserNameBufferSize &&
            Platform::GetUserGroups(consoleUser->name, consoleUser->gid, kMaxGroups, groups))
        {
            for (gid_t gid : groups)
            {
                std::string name;
                if (Platform::GetGroupName(gid, name) && !name.empty() && name == groupName)
                {
                    m_IsAdministrator = true;
                    break;
                }
            }
        }
    }
    if (uid == kRootUid)
        m_IsAdministrator = true;
}

std::string MacAuthorisationProvider::GetAdministratorGroupName()
{
    // Without an application, settings, the node or a value in it, the default group applies.
    GuiApplication* app = GuiApplication::GetInstance();
    Settings* settings = app ? app->GetSettings() : nullptr;
    if (settings)
    {
        if (TreeNode* node = settings->GetMachineNode(Kel::String(kAdministratorGroupLabel)))
        {
            AnsiString name = StringToUTF8(node->GetValue());
            if (!name.IsEmpty())
                return std::string(name.c_str());
        }
    }
    return kDefaultAdministratorGroup;
}

// Builds a new provider for each call, so the answer reflects the groups and settings of that
// moment.
bool IsCurrentUserAdministrator()
{
    std::unique_ptr<AuthorisationProvider> provider(new MacAuthorisationProvider());
    return provider->IsAdministrator();
}
