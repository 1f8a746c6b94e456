#pragma once

// The server's log file, "QuorvisV7.log" in the user's logs folder: emptied and
// started with the header at every opening, written line by line and flushed
// when its writer says (once per server step).
//
// The file is only ever written in a folder of the user that runs the server
// (never a shared one such as /tmp), never through a symbolic link, and is made
// new with mode 0640. When it cannot be had, every line goes to standard error
// instead; this is said once on standard error.
//
// A write that fails (a full disk) loses the lines of that flush, never a piece
// of a line: the file is cut back to its last whole line, the lost lines are
// counted, and the next flush tries again and first writes "N log lines lost:
// disk full". The failure and the recovery are each said once on standard error.
//
// When a line would take the file past its size cap, the file is moved to
// "QuorvisV7.log.1" (replacing an older one) and a new file is begun, so the log
// never takes more than twice the cap. Lines are numbered on across such a move
// (the first line of the new file follows the last of the moved one), so that a
// manager that reads the log in pieces never sees the numbers go back.

#include "Platform/PlatformFileDescriptor.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

class QuorvisLogger
{
public:
    static const wchar_t kFileName[];
    // The name of the one earlier file is the file's name with this after it.
    static const char kRotatedSuffix[];
    // Room for weeks of ordinary events; a manager reads the file in one piece.
    static constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;
    // A file the logger makes: the user reads and writes it, the group reads it.
    static constexpr mode_t kFileMode = 0640;

    // The start of a line the logger writes of its own (the count of lost lines):
    // the server's time prefix.
    using PrefixSource = std::function<std::string()>;

    // maxBytes: the size cap (0: kMaxFileBytes). prefix may be empty (no prefix).
    explicit QuorvisLogger(const std::string& header, uint64_t maxBytes = 0, PrefixSource prefix = PrefixSource());
    ~QuorvisLogger();
    QuorvisLogger(const QuorvisLogger&) = delete;
    QuorvisLogger& operator=(const QuorvisLogger&) = delete;

    // (Re)opens the file emptied, numbers its lines from 1 again and writes the
    // header. Never throws: when no file can be had, GetFailure says why.
    void Open();
    // Takes a line (without its line end); it reaches the file at the next Flush.
    void WriteLine(const std::string& text);
    // Writes the lines taken since the last flush.
    void Flush();

    // The path the file has (or would have); empty when there is no logs folder.
    const Kel::String& GetPath() const { return m_Path; }
    const std::string& GetFileSystemPath() const { return m_FileSystemPath; }
    // A file takes the lines.
    bool IsOpen() const { return m_File.IsOpen(); }
    // Why no file takes the lines: the path and the system's words; empty while one does.
    const std::string& GetFailure() const { return m_Failure; }

    // The lines from firstLine on (numbered from 1 through the moves), joined with
    // "\n" into payload, as many as count says: the rest of the moved file when
    // firstLine is in it, then the current file, whose final line end gives a last
    // empty line. No lines (count 0) when firstLine is past that. False, with
    // nothing read, when no file takes the lines (GetFailure says why).
    bool ReadLines(int firstLine, std::string& payload, int& count);

private:
    // Opens the file in the folder, emptied: an existing one only when it is a
    // plain file of this user with no other name, else a new one made exclusively.
    // The descriptor, or -1 with the reason.
    int OpenFileIn(int folder, std::string& reason) const;
    // Moves the full file aside and begins a new one with the header.
    void Rotate();
    // Writes the bytes (lines lines, each ended) at the end of the file: the
    // lines written whole. When the disk took only some, the file ends with the
    // last whole line written and error holds the system's error number.
    int WriteWholeLines(const std::string& bytes, int lines, int& error);
    // Says on standard error that the file cannot be had, once while it lasts.
    void Fail(const std::string& reason);

    std::string m_Header;
    uint64_t m_MaxBytes;
    PrefixSource m_Prefix;
    Kel::String m_Path;
    std::string m_FileSystemPath;
    Platform::FileDescriptor m_Folder;
    Platform::FileDescriptor m_File;
    // The moved file, kept open for downloads that still want its lines.
    Platform::FileDescriptor m_Rotated;
    std::string m_Failure;

    // Bytes in the file: whole lines only, those the disk took.
    uint64_t m_Bytes = 0;
    // Lines taken and not yet written.
    std::string m_Pending;
    int m_PendingLines = 0;
    // The number of the file's first line, and the lines it holds; the same for
    // the moved file (0 as its first line: none).
    int m_FirstLine = 1;
    int m_Lines = 0;
    int m_RotatedFirstLine = 0;
    // Lines the disk did not take since the last that it did, and why.
    unsigned long long m_LostLines = 0;
    std::string m_LostReason;
};
