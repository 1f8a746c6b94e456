#pragma once

#include "Utils/InterruptException.h"
#include "Utils/KelString.h"

#include <cstddef>

// The framework's exception: a message. what() gives the message in UTF-8, at most
// kExceptionWhatCapacity - 1 bytes, kept in the exception itself.
const size_t kExceptionWhatCapacity = 512;

class Exception : public InterruptException
{
public:
    explicit Exception(const Kel::String& message);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    const char* what() const noexcept override;
    const Kel::String& GetMessage() const { return m_Message; }

    // Records the throw location and writes the message to the error log
    // (the assertion logger, when LogAsserts is on), without throwing.
    void Log(const char* file, int line) const;

private:
    Kel::String m_Message;
    mutable char m_WhatText[kExceptionWhatCapacity];
};

// Where the framework last raised or logged an exception.
void SetThrowFile(const char* file);
void SetThrowLine(int line);
const char* GetThrowFile();
int GetThrowLine();
