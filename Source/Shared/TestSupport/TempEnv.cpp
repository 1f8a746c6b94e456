/*
 * Builds a throwaway folder tree and points the process environment into it, so code that finds
 * its folders through those variables writes there. The constructor makes each folder before its
 * variable names it, and the destructor deletes the tree through RemoveTree. TemporaryRoot reads
 * TMPDIR at each call and so follows a TempEnv made earlier. Since setenv changes the whole
 * process, a TempEnv belongs before any thread that reads the environment.
 */
#include "TestSupport/TempEnv.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

namespace {
// Limits the folders nftw holds open at once, not the depth it can walk.
const int kMaxOpenDescriptors = 16;

// Returns 0 even when the removal fails, since any other value would end the walk and leave the
// remaining entries.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}
} // namespace

// These are the ten names the constructor sets, so a new one belongs in both places. The closing
// nullptr ends a loop, as the header gives no array size.
const char* const TempEnv::kVariables[] = {"QV_PREFS_DIR",      "QV_LOG_DIR",    "HOME",           "XDG_CONFIG_HOME",
                                           "XDG_STATE_HOME",    "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                           "XDG_DOCUMENTS_DIR", "TMPDIR",        nullptr};

TempEnv::TempEnv()
{
    const char* base = std::getenv("QV_TEST_TMP_BASE");
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvtest-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary test folder");
    m_Root = pattern;

    ::setenv("QV_PREFS_DIR", MakeFolder("prefs").c_str(), 1);
    ::setenv("QV_LOG_DIR", MakeFolder("logs").c_str(), 1);
    ::setenv("HOME", MakeFolder("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", MakeFolder("home/.config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", MakeFolder("home/.local/state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", MakeFolder("home/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", MakeFolder("home/.cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", MakeFolder("runtime").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", MakeFolder("home/Documents").c_str(), 1);
    ::setenv("TMPDIR", MakeFolder("tmp").c_str(), 1);
    ::chmod(Path("runtime").c_str(), 0700);
}

TempEnv::~TempEnv()
{
    RemoveTree(m_Root);
}

std::string TempEnv::MakeFolder(const std::string& relative) const
{
    std::string path = m_Root;
    std::stringstream parts(relative);
    std::string part;
    // "home/.local/state" makes home, home/.local and home/.local/state in turn; mkdir on an
    // existing folder changes nothing.
    while (std::getline(parts, part, '/'))
    {
        if (part.empty())
            continue;
        path += "/" + part;
        ::mkdir(path.c_str(), 0700);
    }
    return path;
}

// The second walk is depth-first because a folder must be empty before it can be removed.
void RemoveTree(const std::string& path)
{
    // Make read-only folders left by tests removable first.
    ::nftw(
        path.c_str(),
        [](const char* p, const struct stat* st, int type, struct FTW*) {
            // Adds the owner's bits and keeps the others: 0555 becomes 0755.
            if (type == FTW_D || type == FTW_DNR)
                ::chmod(p, (st->st_mode & 07777) | S_IRWXU);
            return 0;
        },
        kMaxOpenDescriptors, FTW_PHYS);
    ::nftw(path.c_str(), RemoveEntry, kMaxOpenDescriptors, FTW_DEPTH | FTW_PHYS);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ReadFileIfAny(const std::string& path)
{
    // A failed open gives the same result as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    if (in)
        s << in.rdbuf();
    return s.str();
}

std::string TemporaryRoot()
{
    const char* root = std::getenv("TMPDIR");
    return root && *root ? root : "/tmp";
}

int CountEntriesNamed(const std::string& folder, const std::vector<std::string>& texts)
{
    int count = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    while (dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        for (const std::string& text : texts)
            if (name.find(text) != std::string::npos)
                ++count;
        if (entry->d_type == DT_DIR)
            count += CountEntriesNamed(folder + "/" + name, texts);
    }
    ::closedir(dir);
    return count;
}

} // namespace TestSupport
