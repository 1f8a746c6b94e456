// Replays the kept fuzz corpus: every seed and every input that once broke a reader.
#include "FuzzEntries.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Entry = int (*)(const uint8_t*, size_t);

// A folder that cannot be opened gives an empty list, which Replay reports as a failure.
std::vector<std::string> CorpusFiles(const std::string& target)
{
    const std::string folder = std::string(QV_FUZZ_CORPUS_DIR) + "/" + target;
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* item = ::readdir(dir))
        {
            const std::string name = item->d_name;
            if (name != "." && name != ".." && name[0] != '.')
                files.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    // readdir promises no order; sorting keeps the replay sequence repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const std::string& target, Entry entry)
{
    const std::vector<std::string> files = CorpusFiles(target);
    // Without this check a missing or misnamed folder would skip the loop and pass.
    ASSERT_FALSE(files.empty()) << "no corpus for " << target;
    for (const std::string& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        // The extra parentheses keep this from parsing as a function declaration; stream-buffer
        // iterators also keep whitespace bytes.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Named first: a crash ends the process before any assertion could.
        std::fprintf(stderr, "replaying %s\n", path.c_str());
        // A non-zero return is recorded and the next file still runs, but a broken invariant
        // inside the entry aborts the process.
        EXPECT_EQ(0, entry(bytes.data(), bytes.size())) << path;
    }
}

} // namespace

TEST(FuzzCorpusReplay, FramedTransfer)
{
    Replay("framed_transfer", FuzzEntries::FramedTransfer);
}

TEST(FuzzCorpusReplay, TreeNodeText)
{
    Replay("tree_node_text", FuzzEntries::TreeNodeText);
}

// Even an empty file makes a lone root node, which goes through all five stored forms.
TEST(FuzzCorpusReplay, TreeNodeRoundTrip)
{
    Replay("tree_node_round_trip", FuzzEntries::TreeNodeRoundTrip);
}

TEST(FuzzCorpusReplay, AccessPattern)
{
    Replay("access_pattern", FuzzEntries::AccessPattern);
}

TEST(FuzzCorpusReplay, Datagram)
{
    Replay("datagram", FuzzEntries::Datagram);
}

// Each file gets its own peer socket and thread, which waits up to 5000 ms for the request.
TEST(FuzzCorpusReplay, StatusReply)
{
    Replay("status_reply", FuzzEntries::StatusReply);
}
