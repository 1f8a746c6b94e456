// InStream over a standard input stream (null: a stream without data).
#pragma once

#include "Utils/CStream.h"
#include "Utils/InStream.h"

#include <istream>

// Joins the reading interface with the state queries of CStream for one std::istream. The stream
// is held twice, here for reading and in CStream for its state, so a derived class changes it
// through SetIStream, which sets both. It is not deleted here and must outlive its use.
class CInStream : public InStream, public CStream
{
public:
    explicit CInStream(std::istream* stream = nullptr) : CStream(stream), m_IStream(stream) {}

    InStream& operator>>(char& c) override;
    InStream& operator>>(unsigned long& value) override;
    int64_t Tell() override;
    InStream& SeekTo(int64_t position) override;
    InStream& SeekFrom(int64_t offset, std::ios_base::seekdir direction) override;
    InStream& Read(void* buffer, int64_t count) override;
    InStream& GetChar(char& c) override;
    int64_t GetLastReadCount() const override;
    int Get() override;
    int Peek() override;

    std::istream* GetIStream() const { return m_IStream; }

protected:
    void SetIStream(std::istream* stream)
    {
        m_IStream = stream;
        SetIos(stream);
    }

private:
    std::istream* m_IStream;
};
