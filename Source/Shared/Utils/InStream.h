// Reading from a framework stream.
#pragma once

#include "Utils/Stream.h"

#include <cstdint>
#include <ios>

class InStream : public virtual Stream
{
public:
    virtual InStream& operator>>(char& c) = 0;
    virtual InStream& operator>>(unsigned long& value) = 0;
    virtual int64_t Tell() = 0; // -1 when the position is unknown
    virtual InStream& SeekTo(int64_t position) = 0;
    virtual InStream& SeekFrom(int64_t offset, std::ios_base::seekdir direction) = 0;
    virtual InStream& Read(void* buffer, int64_t count) = 0;
    virtual InStream& GetChar(char& c) = 0;
    virtual int64_t GetLastReadCount() const = 0;
    virtual int Get() = 0;  // the next byte, or EOF
    virtual int Peek() = 0; // the next byte without taking it, or EOF
};
