#pragma once

// Where the payload of a frame that is being sent comes from: bytes in memory, or
// a file read a block at a time as the frame goes out (so that a file never sits
// in memory whole, however many peers it goes to at once).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FrameSource
{
public:
    virtual ~FrameSource() = default;
    // The payload's length in bytes; a sender refuses one over FrameFormat::kMaxPayload.
    virtual uint64_t GetLength() const = 0;
    // Copies count bytes of the payload from offset into bytes; false when they
    // cannot be read (the file shrank or failed).
    virtual bool Read(uint64_t offset, unsigned char* bytes, size_t count) = 0;
    // The payload's bytes from offset where the source holds them, so that they
    // are written from there without a copy: at most count of them, and count
    // set to how many (fewer where a block ends). Null with count 0 when the
    // source keeps none to show (then Read is used), or could not read them
    // (then Read fails too).
    virtual const unsigned char* View(uint64_t offset, size_t& count);
};

class BytesFrameSource : public FrameSource
{
public:
    // The bytes are moved in; refused by the sender when longer than the limit.
    explicit BytesFrameSource(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}
    uint64_t GetLength() const override { return m_Bytes.size(); }
    bool Read(uint64_t offset, unsigned char* bytes, size_t count) override;
    const unsigned char* View(uint64_t offset, size_t& count) override;

private:
    std::vector<unsigned char> m_Bytes;
};

class FileFrameSource : public FrameSource
{
public:
    // The file at path, opened now (not following a symbolic link); null when it
    // cannot be opened or is longer than FrameFormat::kMaxPayload.
    static std::unique_ptr<FileFrameSource> Open(const std::string& path);
    ~FileFrameSource() override;
    FileFrameSource(const FileFrameSource&) = delete;
    FileFrameSource& operator=(const FileFrameSource&) = delete;

    uint64_t GetLength() const override { return m_Length; }
    bool Read(uint64_t offset, unsigned char* bytes, size_t count) override;
    // From the block read last, which is read again from offset when it holds
    // fewer of the bytes asked for than a block could.
    const unsigned char* View(uint64_t offset, size_t& count) override;

    // Read ahead of the sender in blocks of this size: a read and a write of a
    // block cost the system calls of one, and the block stays in the processor's
    // cache between the two. It is the memory a file being sent holds.
    static constexpr size_t kReadAheadBytes = 128 * 1024;

private:
    FileFrameSource(int descriptor, uint32_t length);
    // Reads the block from offset: false when the file cannot be read there.
    bool Load(uint64_t offset);

    int m_Descriptor;
    uint32_t m_Length;
    std::vector<unsigned char> m_Block;
    uint64_t m_BlockOffset = 0;
};
