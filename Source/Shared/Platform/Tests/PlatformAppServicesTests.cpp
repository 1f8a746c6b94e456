/*
 * Checks the language list, the console user and the debug assert hook against the real process
 * environment. The language tests set the locale variables themselves and use the shared
 * PreferenceService, so they change state of the whole process. The assert test passes its result
 * through the global g_Seen.
 */
#include "Platform/PlatformConsoleUser.h"
#include "Platform/PlatformDebugAssert.h"
#include "Platform/PlatformLanguages.h"
#include "Platform/PreferenceService.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Platform;

namespace {
const char kDomain[] = "org.example.LanguagesTest";
}

TEST(PlatformLanguages, StoredListWinsOverTheLocale)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    // The encoding suffix ".UTF-8" is not part of the language.
    EXPECT_EQ(GetPreferredLanguages(kDomain), std::vector<std::string>{"de_DE"});

    ASSERT_TRUE(SetPreferredLanguages(kDomain, {"fr_CA", "en"}));
    // Dropping the memory copies forces the next read to come from the file, which proves that the
    // list was saved.
    PreferenceService::GetInstance().Reset();
    EXPECT_EQ(GetPreferredLanguages(kDomain), (std::vector<std::string>{"fr_CA", "en"}));

    // An empty list removes the value: the locale speaks again.
    ASSERT_TRUE(SetPreferredLanguages(kDomain, {}));
    PreferenceService::GetInstance().Reset();
    EXPECT_EQ(GetPreferredLanguages(kDomain), std::vector<std::string>{"de_DE"});
}

TEST(PlatformLanguages, LocaleFallbacks)
{
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANGUAGE", "ja_JP:fr", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // LANGUAGE is a colon-separated list and goes before LANG.
    EXPECT_EQ(GetPreferredLanguages(kDomain), (std::vector<std::string>{"ja_JP", "fr"}));
    ::unsetenv("LANGUAGE");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // The C locale names no language, so the list is empty instead of falling back to LANG.
    EXPECT_TRUE(GetPreferredLanguages(kDomain).empty());
    ::setenv("LC_ALL", "it_IT@euro", 1);
    EXPECT_EQ(GetPreferredLanguages(kDomain), std::vector<std::string>{"it_IT"});
}

TEST(PlatformConsoleUser, TheProgramsOwnUserStandsIn)
{
    ConsoleUser user;
    ASSERT_TRUE(GetConsoleUser(user));
    EXPECT_EQ(user.uid, getuid());
    EXPECT_FALSE(user.name.empty());

    std::vector<gid_t> groups;
    ASSERT_TRUE(GetUserGroups(user.name, user.gid, 500, groups));
    ASSERT_FALSE(groups.empty());
    EXPECT_NE(std::find(groups.begin(), groups.end(), user.gid), groups.end());
    std::string name;
    EXPECT_TRUE(GetGroupName(user.gid, name));
    EXPECT_FALSE(name.empty());
    // Too little room fails instead of cutting the list.
    EXPECT_FALSE(GetUserGroups(user.name, user.gid, 0, groups));
}

namespace {
std::string g_Seen;
void Capture(const char*, const char*, const unsigned char* message, const char*, long, const void*)
{
    // The first byte holds the length and the text follows it, so no terminator is needed.
    g_Seen.assign(reinterpret_cast<const char*>(message) + 1, message[0]);
}
} // namespace

TEST(PlatformDebugAssert, ReportsReachTheInstalledHandler)
{
    // The hex escape ends at "h", which is not a hex digit, leaving the length byte 5.
    const unsigned char message[] = "\x05hello";
    ReportDebugAssert("c", "a", message, "f", 1, nullptr); // nothing installed: nothing happens
    InstallDebugAssertOutputHandler(Capture);
    ReportDebugAssert("c", "a", message, "f", 1, nullptr);
    EXPECT_EQ(g_Seen, "hello");
    // Removes the handler so that Capture is not called after this test.
    InstallDebugAssertOutputHandler(nullptr);
}
