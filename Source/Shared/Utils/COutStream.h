// OutStream over a standard output stream.
#pragma once

#include "Utils/CStream.h"
#include "Utils/OutStream.h"

#include <ostream>

// Joins the writing interface with the state queries of CStream for one std::ostream. The pointer
// is kept here for output and in CStream for the state, so a derived class that changes streams
// calls SetOStream, which sets both; otherwise IsGood would report on a different stream from the
// one written to. Null is allowed and is the default. The stream is not deleted here, so its owner
// must keep it alive while this object uses it.
class COutStream : public OutStream, public CStream
{
public:
    explicit COutStream(std::ostream* stream = nullptr) : CStream(stream), m_OStream(stream) {}

    OutStream& operator<<(const wchar_t* text) override;
    OutStream& operator<<(const char* text) override;
    OutStream& operator<<(char c) override;
    OutStream& operator<<(signed char c) override;
    OutStream& operator<<(unsigned char c) override;
    OutStream& operator<<(short value) override;
    OutStream& operator<<(unsigned short value) override;
    OutStream& operator<<(int value) override;
    OutStream& operator<<(unsigned int value) override;
    OutStream& operator<<(long long value) override;
    OutStream& operator<<(unsigned long long value) override;
    OutStream& operator<<(long value) override;
    OutStream& operator<<(unsigned long value) override;
    OutStream& operator<<(float value) override;
    OutStream& SeekTo(int64_t position) override;
    OutStream& SeekFrom(int64_t offset, std::ios_base::seekdir direction) override;
    OutStream& Write(const void* bytes, int64_t count) override;
    int64_t Tell() override;
    OutStream& Flush() override;

    std::ostream* GetOStream() const { return m_OStream; }

protected:
    void SetOStream(std::ostream* stream)
    {
        m_OStream = stream;
        SetIos(stream);
    }

private:
    std::ostream* m_OStream;
};
