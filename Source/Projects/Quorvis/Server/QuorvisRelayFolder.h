#pragma once

// The relayed streams of one send-files request: files in a folder of their own,
// private to this user, each created exclusively, all removed with the folder
// when the last transfer that uses them is over: a step at a time (Shrink), since
// freeing a large file at once holds up the thread for milliseconds, or at once
// when the folder is destroyed.

#include "Utils/OwnedDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

class QuorvisRelayFolder
{
public:
    // Makes the folder in the temporary folder; IsMade tells whether that worked.
    QuorvisRelayFolder();
    ~QuorvisRelayFolder();
    QuorvisRelayFolder(const QuorvisRelayFolder&) = delete;
    QuorvisRelayFolder& operator=(const QuorvisRelayFolder&) = delete;

    bool IsMade() const { return !m_Path.empty(); }
    // A new empty file for the next stream, open for writing; its path in path.
    // Not open (and path empty) when it cannot be made.
    OwnedDescriptor CreateStream(std::string& path);
    // Removes a stream's file at once (one that did not arrive whole).
    void Remove(const std::string& path);
    // Frees at most bytes of the files, from the end of the last one: true once
    // every file and the folder are gone.
    bool Shrink(uint64_t bytes);

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
    int m_Made = 0;
};
