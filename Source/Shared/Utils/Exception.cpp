/*
 * Implements the exception that carries a wide message and turns it into bytes only when what() is
 * called. Logging stores the given location in variables shared by the whole process, which hold
 * the last one set, and then passes the message to the debug log.
 */
#include "Utils/Exception.h"

#include "Utils/ErrorReporting.h"

#include "Utils/AnsiString.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char kUnhandledException[] = "Unhandled exception";
const int kSystemCodePage = -1;

const char* g_ThrowFile = nullptr;
int g_ThrowLine = 0;

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

InterruptException::~InterruptException() = default;

Exception::Exception(const Kel::String& message) : m_Message(message)
{
    m_WhatText[0] = 0;
}

Exception::Exception(const Exception& other) : InterruptException(other), m_Message(other.m_Message)
{
    // The byte text is emptied, not copied, because what() rebuilds it from the message on every
    // call.
    m_WhatText[0] = 0;
}

Exception& Exception::operator=(const Exception& other)
{
    InterruptException::operator=(other);
    m_Message = other.m_Message;
    m_WhatText[0] = 0;
    return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    try
    {
        const std::string text = AnsiString(m_Message.c_str(), kSystemCodePage).c_str();
        // A text of 600 bytes is cut to 511, leaving room for the terminator. If the first byte
        // left out continues a character, the cut moves back to where that character starts, so it
        // is dropped whole.
        size_t length = std::min(text.size(), kExceptionWhatCapacity - 1);
        // never cut a character in two
        if (length < text.size())
            while (length > 0 && IsUtf8Continuation(text[length]))
                --length;
        std::memcpy(m_WhatText, text.data(), length);
        m_WhatText[length] = 0;
    }
    catch (...)
    {
        // An exception leaving a noexcept function would end the program, so a failed conversion
        // yields this fixed text.
        std::strcpy(m_WhatText, kUnhandledException);
    }
    return m_WhatText;
}

void Exception::Log(const char* file, int line) const
{
    SetThrowFile(file);
    SetThrowLine(line);
    LogDebugText(file, static_cast<unsigned>(line), m_Message.c_str());
}

void SetThrowFile(const char* file)
{
    // Keeps the pointer and not the characters, so the name must outlive later reads, as a
    // __FILE__ literal does.
    g_ThrowFile = file;
}

void SetThrowLine(int line)
{
    g_ThrowLine = line;
}

const char* GetThrowFile()
{
    return g_ThrowFile;
}

int GetThrowLine()
{
    return g_ThrowLine;
}
