/*
 * Reads the current user, a user's groups and group names from the system databases. The reentrant
 * calls place their strings in a local buffer, so results are copied out before the function
 * returns.
 */
#include "Platform/PlatformConsoleUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace Platform {

namespace {
// Record buffers of the reentrant database calls; entries larger than this are not read.
const size_t kRecordBufferSize = 16384;
} // namespace

bool GetConsoleUser(ConsoleUser& user)
{
    uid_t uid = getuid();
    std::vector<char> buffer(kRecordBufferSize);
    struct passwd record;
    struct passwd* found = nullptr;
    // A missing entry is not an error for getpwuid_r: it returns 0 and leaves found null, so both
    // are tested.
    if (getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return false;
    user.name = found->pw_name;
    user.uid = found->pw_uid;
    user.gid = found->pw_gid;
    return true;
}

bool GetUserGroups(const std::string& userName, gid_t primaryGroup, int maxGroups, std::vector<gid_t>& groups)
{
    if (maxGroups <= 0)
        return false;
    groups.assign(static_cast<size_t>(maxGroups), 0);
    // Goes in as the capacity and comes back as the number of groups: with a limit of 64 and 3
    // groups the list is cut to 3. A list that does not fit is emptied.
    int count = maxGroups;
    if (getgrouplist(userName.c_str(), primaryGroup, groups.data(), &count) == -1)
    {
        groups.clear();
        return false;
    }
    groups.resize(static_cast<size_t>(count));
    return true;
}

bool GetGroupName(gid_t gid, std::string& name)
{
    std::vector<char> buffer(kRecordBufferSize);
    struct group record;
    struct group* found = nullptr;
    if (getgrgid_r(gid, &record, buffer.data(), buffer.size(), &found) != 0 || !found || !found->gr_name)
        return false;
    name = found->gr_name;
    return true;
}

} // namespace Platform
