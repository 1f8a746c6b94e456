#pragma once

// The server's log file, "QuorvisV7.log" in the user's logs folder: emptied and
// started with the header at every opening, written line by line and flushed
// when its writer says (once per server step).
// When a line would take it past its size cap, the file is moved to
// "QuorvisV7.log.1" (replacing an older one) and a new file is begun, so the
// log never takes more than twice the cap.

#include "Utils/KelString.h"

#include <cstdint>
#include <fstream>
#include <string>

class QuorvisLogger
{
public:
    static const wchar_t kFileName[];
    // The name of the one earlier file is the file's name with this after it.
    static const char kRotatedSuffix[];
    // Room for weeks of ordinary events; a manager reads the file in one piece.
    static constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;

    // maxBytes: the size cap (0: kMaxFileBytes).
    explicit QuorvisLogger(const std::string& header, uint64_t maxBytes = 0);
    ~QuorvisLogger();
    QuorvisLogger(const QuorvisLogger&) = delete;
    QuorvisLogger& operator=(const QuorvisLogger&) = delete;

    // (Re)opens the file emptied and writes the header. A file that cannot be
    // opened leaves the stream failed: lines are then lost, nothing is thrown.
    void Open();
    void WriteLine(const std::string& text);
    // Writes what the stream holds to the file.
    void Flush();

    const Kel::String& GetPath() const { return m_Path; }
    // The path as the file system takes it.
    const std::string& GetFileSystemPath() const { return m_FileSystemPath; }
    bool IsOpen() const { return m_Stream.is_open() && m_Stream.good(); }

    Kel::String m_Path;
    std::string m_FileSystemPath;
    std::ofstream m_Stream;
    std::string m_Header;

private:
    // Moves the full file aside and begins a new one with the header.
    void Rotate();
    void Write(const std::string& text);

    uint64_t m_MaxBytes;
    uint64_t m_Bytes = 0;
};
