#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// A private temporary folder that the process's preference, log, home, XDG and
// temporary-folder variables point into; removed with everything in it on destruction.
class TempEnv
{
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    const std::string& Root() const { return m_Root; }
    // Root()/relative, with the folders on the way created.
    std::string MakeFolder(const std::string& relative) const;
    std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }

    // The environment variables a test process must never inherit.
    static const char* const kVariables[];

private:
    std::string m_Root;
};

// Removes a folder tree without following symbolic links.
void RemoveTree(const std::string& path);
// Writes/reads a whole file; throws std::runtime_error on failure.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The whole file; empty when there is none (a program's output it never wrote).
std::string ReadFileIfAny(const std::string& path);

// The temporary folder this process writes into: TMPDIR, or /tmp when unset.
std::string TemporaryRoot();
// How many entries under the folder (searched whole, links not followed) have a
// name containing one of the texts; an entry matching two texts counts twice.
// 0 for a folder that cannot be read.
int CountEntriesNamed(const std::string& folder, const std::vector<std::string>& texts);

} // namespace TestSupport
