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
// "QuorvisV7.log.1", the files moved before it to ".2" and on, the oldest of
// kKeptFiles replaced, and a new file is begun: the log never takes more than
// kKeptFiles + 1 times the cap, and keeps at least kKeptFiles times the cap of
// what came before the file being written. Lines are numbered on across such a
// move (the first line of the new file follows the last of the moved one), so
// that a manager that reads the log in pieces never sees the numbers go back.

#include "Platform/PlatformFileDescriptor.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QuorvisLogger
{
public:
    static const wchar_t kFileName[];
    // The name of the newest moved file is the file's name with this after it;
    // the older ones end in ".2", ".3" and so on.
    static const char kRotatedSuffix[];
    // Most of an hour of the busiest server's ordinary events (100,000 clients
    // joining and leaving) in each file, and a download of the whole log (every
    // kept file) stays within one frame.
    static constexpr uint64_t kMaxFileBytes = 32ull * 1024 * 1024;
    // Moved files kept: a flood from forged sources writes far less than one file
    // in a minute (the log limiter's bounds), so the hours before it survive.
    static constexpr int kKeptFiles = 3;
    // A file the logger makes: the user reads and writes it, the group reads it.
    static constexpr mode_t kFileMode = 0640;

    // The start of a line the logger writes of its own (the count of lost lines):
    // the server's time prefix.
    using PrefixSource = std::function<std::string()>;

    // maxBytes: the size cap (0: kMaxFileBytes). prefix may be empty (no prefix).
    // keptFiles: moved files kept (0: kKeptFiles).
    explicit QuorvisLogger(const std::string& header, uint64_t maxBytes = 0, PrefixSource prefix = PrefixSource(),
                           int keptFiles = 0);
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

    // A kept file as it stands: a descriptor of its own (its lines stay readable
    // when the file is moved, replaced or closed), the number of its first line,
    // and its lines and bytes (whole lines, each ended).
    struct KeptFile
    {
        Platform::FileDescriptor file;
        int firstLine = 1;
        int lines = 0;
        uint64_t bytes = 0;
    };
    // The kept files as they stand now (the lines taken written first): the moved
    // ones from the oldest on, then the one being written. False, with none and the
    // reason, when no file takes the lines (GetFailure's) or one cannot be read.
    bool GetKeptFiles(std::vector<KeptFile>& files, std::string& reason);
    // Counts the times the file being written was emptied where it stands (an
    // opening, a move that failed): what a reader of it finds past that is no
    // longer what it held. It outlives the logger.
    std::shared_ptr<const uint64_t> GetEmptyings() const { return m_Emptyings; }

private:
    // Opens the file in the folder, emptied: an existing one only when it is a
    // plain file of this user with no other name, else a new one made exclusively.
    // The descriptor, or -1 with the reason.
    int OpenFileIn(int folder, std::string& reason) const;
    // Moves the full file aside (and the moved ones one name on) and begins a new
    // one with the header.
    void Rotate();
    // The name of the n-th newest moved file.
    static std::string MovedName(int n);
    // Writes the bytes (lines lines, each ended) at the end of the file: the
    // lines written whole. When the disk took only some, the file ends with the
    // last whole line written and error holds the system's error number.
    int WriteWholeLines(const std::string& bytes, int lines, int& error);
    // Says on standard error that the file cannot be had, once while it lasts.
    void Fail(const std::string& reason);

    std::string m_Header;
    uint64_t m_MaxBytes;
    int m_KeptFiles;
    PrefixSource m_Prefix;
    Kel::String m_Path;
    std::string m_FileSystemPath;
    Platform::FileDescriptor m_Folder;
    Platform::FileDescriptor m_File;
    // A moved file, kept open for downloads that still want its lines, and the
    // number of its first line.
    struct Moved
    {
        Platform::FileDescriptor file;
        int firstLine;
    };
    // The moved files of this opening, newest first.
    std::deque<Moved> m_Moved;
    std::string m_Failure;

    // Bytes in the file: whole lines only, those the disk took.
    uint64_t m_Bytes = 0;
    // Lines taken and not yet written.
    std::string m_Pending;
    int m_PendingLines = 0;
    // The number of the file's first line, and the lines it holds.
    int m_FirstLine = 1;
    int m_Lines = 0;
    // Lines the disk did not take since the last that it did, and why.
    unsigned long long m_LostLines = 0;
    std::string m_LostReason;
    std::shared_ptr<uint64_t> m_Emptyings = std::make_shared<uint64_t>(0);
};
