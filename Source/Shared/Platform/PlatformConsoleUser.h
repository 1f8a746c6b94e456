// Who sits at the machine, and the groups of a user, from the password and group databases.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform {

struct ConsoleUser
{
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Linux has no console-user service: the user the program runs as (its real user id)
// stands in. False when the password database has no entry for it.
bool GetConsoleUser(ConsoleUser& user);

// The group ids of a user with its primary group (getgrouplist), at most maxGroups.
// False when the call fails, for example when the user has more groups than that.
bool GetUserGroups(const std::string& userName, gid_t primaryGroup, int maxGroups, std::vector<gid_t>& groups);

// The name of a group id; false when the group database has no named record for it.
bool GetGroupName(gid_t gid, std::string& name);

} // namespace Platform
