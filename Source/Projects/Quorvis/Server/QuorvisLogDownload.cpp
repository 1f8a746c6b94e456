/*
 * Serves a stretch of the log, from a given line to the end, as one run of bytes out of several
 * files. The constructor picks the file that holds the line, Seek finds the line's first byte in
 * it over as many turns as needed, and Found then fixes the parts, the length and the line count.
 * Only after that does Read give bytes, through a read-ahead block that uses the same buffer as
 * the search. Any failure is final and ends both.
 */
#include "Projects/Quorvis/Server/QuorvisLogDownload.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// m_EmptyingsThen reads the member, not the argument, which has been moved from by then; this
// relies on the order in which the members are declared. When no file is chosen, m_Pending stays
// -1 and the download counts as found, with length 0.
QuorvisLogDownload::QuorvisLogDownload(std::vector<QuorvisLogger::KeptFile> files,
                                       std::shared_ptr<const uint64_t> emptyings, int firstLine) :
    m_Files(std::move(files)),
    m_Emptyings(std::move(emptyings)),
    m_EmptyingsThen(m_Emptyings ? *m_Emptyings : 0),
    m_FirstLine(firstLine)
{
    // The file the line is in: the first whose lines reach it (the oldest when the
    // line is older than every kept one).
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        const QuorvisLogger::KeptFile& file = m_Files[i];
        const bool current = i + 1 == m_Files.size();
        if (!current && firstLine >= m_Files[i + 1].firstLine)
            continue;
        const int skip = std::max(firstLine - file.firstLine, 0);
        // The file being written: empty, or ending before the line, it gives nothing.
        if (current && (file.bytes == 0 || skip > file.lines))
            break;
        m_Pending = static_cast<long>(i);
        if (skip == 0)
            Found(0);
        else if (skip == file.lines)
            Found(file.bytes);
        else
        {
            // The nearer end: the look passes the fewer line ends.
            m_Backward = skip > file.lines / 2;
            // In a file of 150 lines, skip 19 is passed forward as 19 line ends. Skip 139 is
            // nearer the end: the 139th line end is the 12th from the back, 150 - 139 + 1.
            m_EndsToPass = static_cast<uint64_t>(m_Backward ? file.lines - skip + 1 : skip);
            m_LookAt = m_Backward ? file.bytes : 0;
        }
        return;
    }
}

QuorvisLogDownload::~QuorvisLogDownload() = default;

// Uses m_Pending to know the first file and then sets it to -1, which is what IsFound tests.
void QuorvisLogDownload::Found(uint64_t begin)
{
    const size_t first = static_cast<size_t>(m_Pending);
    m_Pending = -1;
    const int skip = std::max(m_FirstLine - m_Files[first].firstLine, 0);
    // Starts below zero so that whole files can be added: skip 19 in a file of 150 lines, followed
    // by one of 30, gives -19 + 150 + 30 = 161, and 162 with the empty last line.
    m_Lines = -skip;
    for (size_t i = first; i < m_Files.size(); ++i)
    {
        const QuorvisLogger::KeptFile& file = m_Files[i];
        const uint64_t from = i == first ? begin : 0;
        m_Parts.push_back(Part{i, from, file.bytes});
        m_Length += file.bytes - from;
        m_Lines += file.lines;
    }
    // The final line end of the file being written gives one more, empty, line.
    m_Lines += m_Files.back().bytes > 0;
}

// The first reason is kept. IsFound is true after a failure as well, so GetFailure has to be asked
// too.
void QuorvisLogDownload::Fail(const std::string& reason)
{
    if (m_Failure.empty())
        m_Failure = reason;
    m_Pending = -1;
}

bool QuorvisLogDownload::Seek()
{
    if (IsFound() || !m_Failure.empty())
        return true;
    const size_t file = static_cast<size_t>(m_Pending);
    const uint64_t size = m_Files[file].bytes;
    // Backward, the piece ends where the last one began. With 256 KiB a turn, a file of 600 KiB is
    // read from 344 to 600, then 88 to 344, then 0 to 88.
    const uint64_t from = m_Backward ? m_LookAt - std::min<uint64_t>(m_LookAt, kSeekBytesPerTurn) : m_LookAt;
    const size_t count =
        static_cast<size_t>(m_Backward ? m_LookAt - from : std::min<uint64_t>(size - from, kSeekBytesPerTurn));
    // Nothing is left to look through, yet line ends are still to be passed.
    if (count == 0)
    {
        Fail("the log file holds fewer lines than it counted");
        return true;
    }
    m_Buffer.resize(std::max(kSeekBytesPerTurn, kReadAheadBytes));
    m_BlockSize = 0;
    if (!ReadFile(file, from, m_Buffer.data(), count))
        return true;
    const unsigned char* const bytes = m_Buffer.data();
    if (m_Backward)
    {
        // Counts down without going below zero, as the test comes before the decrement. The line
        // starts one byte after the line end that was found.
        for (size_t at = count; at-- > 0;)
            if (bytes[at] == '\n' && --m_EndsToPass == 0)
            {
                Found(from + at + 1);
                return true;
            }
        m_LookAt = from;
    }
    else
    {
        const unsigned char* const end = bytes + count;
        // When a line end is the last byte of the piece, memchr is given length 0 and finds
        // nothing, which ends the loop.
        for (const unsigned char* at = bytes;
             (at = static_cast<const unsigned char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr;)
        {
            ++at;
            if (--m_EndsToPass == 0)
            {
                Found(from + static_cast<uint64_t>(at - bytes));
                return true;
            }
        }
        // m_EndsToPass keeps its value, so the next turn goes on counting from here.
        m_LookAt = from + count;
    }
    return false;
}

// Gives all count bytes or fails; a short read is continued.
bool QuorvisLogDownload::ReadFile(size_t file, uint64_t offset, unsigned char* bytes, size_t count)
{
    // The file being written is read where it stands: once emptied, its bytes are others.
    if (file + 1 == m_Files.size() && m_Emptyings && *m_Emptyings != m_EmptyingsThen)
    {
        Fail("the log was emptied while it was sent");
        return false;
    }
    const int fd = m_Files[file].file.Get();
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the file ends before the size noted at the start. Going on would loop for ever.
        if (got <= 0)
        {
            Fail(got < 0 ? std::string("the log file could not be read: ") + std::strerror(errno)
                         : std::string("the log file is shorter than it was"));
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// Gives exactly count bytes or false. Small reads in order are mostly copies from the block in
// memory.
bool QuorvisLogDownload::Read(uint64_t offset, unsigned char* bytes, size_t count)
{
    if (!IsFound() || !m_Failure.empty() || offset > m_Length || count > m_Length - offset)
        return false;
    while (count > 0)
    {
        // With m_BlockSize 0 this holds for every offset, so an empty block is never used.
        if (offset < m_BlockOffset || offset >= m_BlockOffset + m_BlockSize)
        {
            // The part the offset is in, and the block of it from there.
            uint64_t partStart = 0;
            const Part* part = nullptr;
            for (const Part& candidate : m_Parts)
            {
                if (offset < partStart + (candidate.end - candidate.begin))
                {
                    part = &candidate;
                    break;
                }
                partStart += candidate.end - candidate.begin;
            }
            if (!part)
                return false;
            // With parts of 500 bytes (200 to 700 of one file) and 300 bytes (0 to 300 of the
            // next), offset 620 is in the second, which starts at 500, so it is byte 120 of that
            // file.
            const uint64_t inFile = part->begin + (offset - partStart);
            m_Buffer.resize(std::max(kSeekBytesPerTurn, kReadAheadBytes));
            // Stays 0 until the read has succeeded, so a failed read leaves no block that could be
            // taken for good.
            m_BlockSize = 0;
            // A block ends with its part at the latest; a read that crosses into the next file
            // goes round the loop again.
            const size_t size = static_cast<size_t>(std::min<uint64_t>(kReadAheadBytes, part->end - inFile));
            if (!ReadFile(part->file, inFile, m_Buffer.data(), size))
                return false;
            m_BlockSize = size;
            m_BlockOffset = offset;
        }
        const size_t at = static_cast<size_t>(offset - m_BlockOffset);
        // At least 1, since the offset lies inside the block here, so each round makes progress.
        const size_t take = std::min(count, m_BlockSize - at);
        std::memcpy(bytes, m_Buffer.data() + at, take);
        bytes += take;
        offset += take;
        count -= take;
    }
    return true;
}
