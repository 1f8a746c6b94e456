#pragma once

// The server's log file, "QuorvisV7.log" in the user's logs folder: emptied and
// started with the header at every opening, written and flushed line by line.

#include "Utils/KelString.h"

#include <fstream>
#include <string>

class QuorvisLogger
{
public:
    static const wchar_t kFileName[];

    explicit QuorvisLogger(const std::string& header);
    ~QuorvisLogger();
    QuorvisLogger(const QuorvisLogger&) = delete;
    QuorvisLogger& operator=(const QuorvisLogger&) = delete;

    // (Re)opens the file emptied and writes the header. A file that cannot be
    // opened leaves the stream failed: lines are then lost, nothing is thrown.
    void Open();
    void WriteLine(const std::string& text);

    const Kel::String& GetPath() const { return m_Path; }
    // The path as the file system takes it.
    const std::string& GetFileSystemPath() const { return m_FileSystemPath; }
    bool IsOpen() const { return m_Stream.is_open() && m_Stream.good(); }

    Kel::String m_Path;
    std::string m_FileSystemPath;
    std::ofstream m_Stream;
    std::string m_Header;
};
