#pragma once

// A manager's download of the log, as the payload of one frame: the lines from the
// first one asked for on, as the kept files (QuorvisLogger::GetKeptFiles) held them
// when it was asked for, read from the files piece by piece as the frame goes out.
// The log is never held in memory whole, and nothing waits for it: the line asked
// for is looked for a piece a turn (Seek), after which the payload's length is
// known; its digest is worked out as it goes out (FrameSender).
//
// What it sends is what the files held then, whatever is written after: the lines
// written since are not in it, and a file moved aside or replaced meanwhile is
// still read through the descriptor taken then. Only a file emptied where it stands
// (the log reopened) cannot give its old lines any more: the download then fails
// rather than send other bytes under the old length.
//
// The payload is what the log held from the line asked for (numbered from 1 through
// every move of the file): the rest of the kept file that line is in, the newer
// ones, then the one being written, whose final line end counts one more, empty,
// line. From the oldest kept line when the line asked for is older; empty when it
// is past the last.

#include "Projects/Quorvis/Server/QuorvisLogger.h"
#include "Utils/Network/FrameSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QuorvisLogDownload : public FrameSource
{
public:
    // Bytes of the files looked through in one turn for the line asked for: a
    // fraction of a millisecond.
    static constexpr size_t kSeekBytesPerTurn = 256 * 1024;
    // Bytes read ahead of the frame from the files at a time.
    static constexpr size_t kReadAheadBytes = 64 * 1024;

    // files: as GetKeptFiles gave them, the one being written last; emptyings: its
    // count of emptyings (GetEmptyings).
    QuorvisLogDownload(std::vector<QuorvisLogger::KeptFile> files, std::shared_ptr<const uint64_t> emptyings,
                       int firstLine);
    ~QuorvisLogDownload() override;
    QuorvisLogDownload(const QuorvisLogDownload&) = delete;
    QuorvisLogDownload& operator=(const QuorvisLogDownload&) = delete;

    // Looks for the line asked for, at most kSeekBytesPerTurn of the files: true
    // once it is found (or the download failed), after which the length is known.
    bool Seek();
    bool IsFound() const { return m_Pending < 0; }
    // Why it failed (a file that could not be read, or was emptied); empty while it did not.
    const std::string& GetFailure() const { return m_Failure; }
    // Once found: the lines the payload holds, counted as the log counts them.
    int GetLines() const { return m_Lines; }

    uint64_t GetLength() const override { return m_Length; }
    bool Read(uint64_t offset, unsigned char* bytes, size_t count) override;

private:
    // A file's part of the payload: its bytes from begin to end.
    struct Part
    {
        size_t file;
        uint64_t begin;
        uint64_t end;
    };

    // Reads count bytes of the file at offset; false (the failure said) when they
    // cannot be had as they were.
    bool ReadFile(size_t file, uint64_t offset, unsigned char* bytes, size_t count);
    void Fail(const std::string& reason);
    // The parts once the line asked for was found in file pending at offset begin.
    void Found(uint64_t begin);

    std::vector<QuorvisLogger::KeptFile> m_Files;
    std::shared_ptr<const uint64_t> m_Emptyings;
    uint64_t m_EmptyingsThen;
    int m_FirstLine;
    // The file the line asked for is looked for in (-1 once found), the line ends
    // still to pass, and where the look goes on: forward from the start, or back
    // from the end when the line is nearer the end (the control panel asks for the
    // lines written since it last looked).
    long m_Pending = -1;
    uint64_t m_EndsToPass = 0;
    bool m_Backward = false;
    uint64_t m_LookAt = 0;
    std::vector<Part> m_Parts;
    uint64_t m_Length = 0;
    int m_Lines = 0;
    std::string m_Failure;
    // The look's piece, then the bytes read ahead: m_BlockSize of them from the
    // payload's m_BlockOffset on. Made once, at its largest.
    std::vector<unsigned char> m_Buffer;
    size_t m_BlockSize = 0;
    uint64_t m_BlockOffset = 0;
};
