// Whether the person at the machine may administer it: an operating-system right,
// asked through a provider so that each platform can supply its own test.
#pragma once

#include "Platform/PlatformConsoleUser.h"

#include <string>

class AuthorisationProvider
{
public:
    virtual ~AuthorisationProvider() {}
    virtual bool IsAdministrator() = 0;
};

// The group that makes a user an administrator, unless the machine settings name another.
extern const char kDefaultAdministratorGroup[];
// The machine setting (a top-level node of the application's settings) naming that group.
extern const char kAdministratorGroupSetting[];

class MacAuthorisationProvider : public AuthorisationProvider
{
public:
    // Tests the console user against the configured administrator group.
    MacAuthorisationProvider();
    // Tests the given console user (none: the program's own user id) against the group.
    MacAuthorisationProvider(const Platform::ConsoleUser* consoleUser, const std::string& groupName);

    bool IsAdministrator() override { return m_IsAdministrator; }

    // The configured group: the machine setting when it is present and not empty, else "admin".
    static std::string GetAdministratorGroupName();

private:
    void Test(const Platform::ConsoleUser* consoleUser, const std::string& groupName);

    bool m_IsAdministrator;
};

bool IsCurrentUserAdministrator();
