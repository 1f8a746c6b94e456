/*
 * Runs the file, URL, folder, desktop and Unicode helpers against real files below TMPDIR and
 * checks what is left on disk. Many cases place symbolic links where a careless implementation
 * would follow them, then look at the link's target for damage. The folder and desktop tests steer
 * the code through environment variables, which belong to the whole process. TMPDIR, HOME and the
 * XDG variables read here must be set before the tests run.
 */
#include "Platform/PlatformDesktop.h"
#include "Platform/PlatformFileSystem.h"
#include "Platform/PlatformFileURL.h"
#include "Platform/PlatformSpecialFolders.h"
#include "Platform/PlatformUnicode.h"
#include "TestSupport/TempEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Platform;

namespace {

// TMPDIR must be set, because a std::string cannot be built from the null that getenv returns
// otherwise.
std::string Tmp()
{
    return std::getenv("TMPDIR");
}

// lstat looks at the link itself, so a link whose target is missing still counts as existing.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

TEST(PlatformFileURL, PathsAndURLsRoundTrip)
{
    struct Case
    {
        const char* path;
        bool folder;
        const char* url;
        // Kept apart from path because the way back drops a folder's trailing slash: "/a/b/"
        // returns as "/a/b".
        const char* back;
    };
    const Case cases[] = {
        {"/", true, "file:///", "/"},
        {"/a/b", false, "file:///a/b", "/a/b"},
        {"/a/b/", true, "file:///a/b/", "/a/b"},
        {"/a b/c%d#e?f", false, "file:///a%20b/c%25d%23e%3Ff", "/a b/c%d#e?f"},
        {"/\xC3\xA9t\xC3\xA9", true, "file:///%C3%A9t%C3%A9/", "/\xC3\xA9t\xC3\xA9"},
        {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PathToFileURL(c.path, c.folder), c.url) << c.path;
        EXPECT_EQ(FileURLToPath(c.url), c.back) << c.url;
    }
    // An empty host and localhost both mean this machine. Another scheme, a cut or non-hex escape
    // and an encoded zero byte all give the empty text.
    EXPECT_EQ(FileURLToPath("file://localhost/x"), "/x");
    EXPECT_EQ(FileURLToPath("http://host/x"), "");
    EXPECT_EQ(FileURLToPath("file:///bad%2"), "");
    EXPECT_EQ(FileURLToPath("file:///bad%zz"), "");
    EXPECT_EQ(FileURLToPath("file:///nul%00x"), "");
}

TEST(PlatformFileURL, AppendedComponentNeverSplits)
{
    EXPECT_EQ(AppendURLComponent("file:///a/", "b c", false), "file:///a/b%20c");
    // The slash becomes %2F and the percent sign %25, so the component stays a single name; the
    // last slash comes from the folder flag.
    EXPECT_EQ(AppendURLComponent("file:///a/", "x/..%2F", true), "file:///a/x%2F..%252F/");
    // The name is taken literally: "%41" must come back as those three characters and not as "A".
    EXPECT_EQ(FileURLToPath(AppendURLComponent("file:///a/", "%41", false)), "/a/%41");
    EXPECT_EQ(AppendURLComponent("", "b", false), "");
    EXPECT_EQ(AppendURLComponent("file:///a/", "", false), "");
}

TEST(PlatformFileURL, Standardise)
{
    EXPECT_EQ(StandardisePath("/a//b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(StandardisePath("/.."), "/");
    // The first ".." cancels "a"; the second has nothing left to cancel and stays, since the path
    // is relative. At the root, as in the case above, it is dropped.
    EXPECT_EQ(StandardisePath("a/../../b"), "../b");
    EXPECT_EQ(ResolvePath("/x/y", "../z"), "/x/z");
    EXPECT_EQ(ResolvePath("/x/y", "/abs"), "/abs");
}

TEST(PlatformFileSystem, RemoveItemNeverFollowsLinksOutOfTheTree)
{
    const std::string outside = Tmp() + "/outside";
    ASSERT_TRUE(CreateFolders(outside + "/keep", 0775));
    TestSupport::WriteFile(outside + "/keep.txt", "k");
    const std::string tree = Tmp() + "/tree";
    ASSERT_TRUE(CreateFolders(tree + "/sub/deeper", 0775));
    TestSupport::WriteFile(tree + "/sub/deeper/f", "x");
    // One link leads to a folder and one to a file, because a recursive removal could go wrong on
    // either.
    ASSERT_TRUE(CreateSymbolicLink(outside, tree + "/sub/link"));
    ASSERT_TRUE(CreateSymbolicLink(outside + "/keep.txt", tree + "/filelink"));

    EXPECT_TRUE(RemoveItem(tree));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(outside + "/keep"));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
    // The tree is already gone, and removing a missing item counts as a failure.
    EXPECT_FALSE(RemoveItem(tree));
}

TEST(PlatformFileSystem, CopyNeverOverwritesAndKeepsLinksAsLinks)
{
    const std::string source = Tmp() + "/src";
    ASSERT_TRUE(CreateFolders(source + "/inner", 0775));
    TestSupport::WriteFile(source + "/inner/a.txt", "alpha");
    // If the copy followed this link, it would pull in the whole of /etc.
    ASSERT_TRUE(CreateSymbolicLink("/etc", source + "/etclink"));
    ASSERT_TRUE(CopyItem(source, Tmp() + "/dst"));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/dst/inner/a.txt"), "alpha");
    EXPECT_TRUE(IsSymbolicLink(Tmp() + "/dst/etclink"));

    TestSupport::WriteFile(Tmp() + "/other.txt", "other");
    EXPECT_FALSE(CopyItem(source + "/inner/a.txt", Tmp() + "/other.txt"));
    EXPECT_EQ(TestSupport::ReadFile(Tmp() + "/other.txt"), "other");
    // To a check that follows links, this destination looks free, and writing to it would create
    // "nowhere". The copy must see the link itself and refuse.
    ASSERT_TRUE(CreateSymbolicLink(Tmp() + "/nowhere", Tmp() + "/dangling"));
    EXPECT_FALSE(CopyItem(source + "/inner/a.txt", Tmp() + "/dangling"));
    EXPECT_FALSE(Exists(Tmp() + "/nowhere"));
}

TEST(PlatformFileSystem, ListingCountsLinksToFoldersAsFiles)
{
    const std::string folder = Tmp() + "/list";
    ASSERT_TRUE(CreateFolders(folder + "/sub", 0775));
    TestSupport::WriteFile(folder + "/.hidden", "");
    ASSERT_TRUE(CreateSymbolicLink(folder + "/sub", folder + "/sublink"));
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder, entries));
    // The three are sub, .hidden and sublink: hidden names are listed, "." and ".." are not.
    ASSERT_EQ(entries.size(), 3u);
    for (const FolderEntry& entry : entries)
        EXPECT_EQ(entry.isFolder, entry.name == "sub") << entry.name;
    EXPECT_FALSE(ListFolder(folder + "/missing", entries));
}

TEST(PlatformSpecialFolders, FollowTheEnvironment)
{
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(GetHomeFolder(), home);
    EXPECT_EQ(GetDocumentsFolder(), std::string(std::getenv("XDG_DOCUMENTS_DIR")));
    EXPECT_EQ(GetUserDataFolder(), std::string(std::getenv("XDG_DATA_HOME")));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative path in an XDG variable is ignored, so the default below the home folder applies.
    EXPECT_EQ(GetUserDataFolder(), home + "/.local/share");
    EXPECT_EQ(GetUserFontsFolder(), home + "/.local/share/fonts");
    ::unsetenv("XDG_DESKTOP_DIR");
    EXPECT_EQ(GetDesktopFolder(), home + "/Desktop");
    ::setenv("XDG_DESKTOP_DIR", "/somewhere/desk/", 1);
    EXPECT_EQ(GetDesktopFolder(), "/somewhere/desk");
    ::setenv("XDG_DATA_DIRS", "/opt/share:/usr/share", 1);
    // The first entry of the search list is the one used.
    EXPECT_EQ(GetLocalDataFolder(), "/opt/share");
    ::unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(GetLocalFontsFolder(), "/usr/local/share/fonts");
}

TEST(PlatformSpecialFolders, TemporaryFolderIsPrivate)
{
    const std::string folder = GetPrivateTemporaryFolder();
    ASSERT_EQ(folder, Tmp() + "/qv-" + std::to_string(::geteuid()));
    struct stat info;
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    ::chmod(folder.c_str(), 0777);
    // The call must also repair the mode of a folder that exists already, not just set it on
    // creation.
    EXPECT_EQ(GetPrivateTemporaryFolder(), folder);
    ::lstat(folder.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A link planted in its place is refused, never followed.
    ::rmdir(folder.c_str());
    const std::string planted = Tmp() + "/planted";
    ASSERT_TRUE(CreateFolders(planted, 0777));
    ASSERT_TRUE(CreateSymbolicLink(planted, folder));
    EXPECT_EQ(GetPrivateTemporaryFolder(), "");
}

TEST(PlatformSpecialFolders, ExecutableAndFileCreation)
{
    const std::string exe = GetExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(GetItemKind(exe), ItemKind::FILE);
    const std::string path = Tmp() + "/exclusive";
    EXPECT_TRUE(CreateFileExclusively(path));
    EXPECT_FALSE(CreateFileExclusively(path));
    // The link's target does not exist, yet the name is taken, so creation must fail and leave the
    // target uncreated.
    ASSERT_TRUE(CreateSymbolicLink(Tmp() + "/target", Tmp() + "/trap"));
    EXPECT_FALSE(CreateFileExclusively(Tmp() + "/trap"));
    EXPECT_FALSE(Exists(Tmp() + "/target"));
}

TEST(PlatformDesktop, OpensThroughXdgOpenWithThePathAsOneArgument)
{
    // A stand-in xdg-open first on PATH records its arguments.
    const std::string bin = Tmp() + "/bin";
    ASSERT_TRUE(CreateFolders(bin, 0755));
    const std::string record = Tmp() + "/opened";
    // printf repeats its format for each argument, so the record holds the argument count and then
    // every argument, each followed by "|". Writing to .part and renaming keeps the polling loop
    // from seeing a half-written record.
    TestSupport::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record +
                                                  ".part'\n"
                                                  "mv '" +
                                                  record + ".part' '" + record + "'\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

    // A shell would split this name at the spaces and the semicolon and run the touch command
    // inside it.
    const std::string odd = Tmp() + "/a b; $(touch pwned)";
    ASSERT_TRUE(OpenWithDefaultApplication(odd));
    const int kPolls = 500;
    // The opener may return before the script has finished, so the test waits up to 500 times 10
    // ms, about 5 seconds.
    for (int i = 0; i < kPolls && !Exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Exists(record));
    EXPECT_EQ(TestSupport::ReadFile(record), "1|" + odd + "|");
    EXPECT_FALSE(Exists("pwned"));

    ::setenv("PATH", (Tmp() + "/empty").c_str(), 1);
    // With no xdg-open to be found on PATH, the failure must reach the caller.
    EXPECT_FALSE(OpenWithDefaultApplication(odd));
}

TEST(PlatformUnicode, Normalisation)
{
    // "e" followed by the combining acute accent U+0301 and the single character U+00E9 are the
    // same text in two forms.
    EXPECT_EQ(ComposeUTF8("e\xCC\x81"), "\xC3\xA9");
    EXPECT_EQ(DecomposeUTF8("\xC3\xA9"), "e\xCC\x81");
}
