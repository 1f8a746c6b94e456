// Writing to a framework stream.
#pragma once

#include "Utils/Stream.h"

#include <cstdint>
#include <ios>

// Abstract interface for writing text, numbers and raw bytes; the operators, writes and seeks
// return a stream reference so that calls can be chained. The virtual base leaves a single Stream
// in a class that also inherits another interface derived virtually from it.
class OutStream : public virtual Stream
{
public:
    // Each character as 2 bytes in host order (its low 16 bits); null writes nothing.
    virtual OutStream& operator<<(const wchar_t* text) = 0;
    virtual OutStream& operator<<(const char* text) = 0;
    virtual OutStream& operator<<(char c) = 0;
    virtual OutStream& operator<<(signed char c) = 0;
    virtual OutStream& operator<<(unsigned char c) = 0;
    virtual OutStream& operator<<(short value) = 0;
    virtual OutStream& operator<<(unsigned short value) = 0;
    virtual OutStream& operator<<(int value) = 0;
    virtual OutStream& operator<<(unsigned int value) = 0;
    virtual OutStream& operator<<(long long value) = 0;
    virtual OutStream& operator<<(unsigned long long value) = 0;
    virtual OutStream& operator<<(long value) = 0;
    virtual OutStream& operator<<(unsigned long value) = 0;
    // No overload takes double: such an argument converts equally well to several of these, so the
    // call is ambiguous without a cast.
    virtual OutStream& operator<<(float value) = 0;
    virtual OutStream& SeekTo(int64_t position) = 0;
    virtual OutStream& SeekFrom(int64_t offset, std::ios_base::seekdir direction) = 0;
    virtual OutStream& Write(const void* bytes, int64_t count) = 0;
    virtual int64_t Tell() = 0;
    virtual OutStream& Flush() = 0;
};
