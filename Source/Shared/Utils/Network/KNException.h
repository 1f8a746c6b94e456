#pragma once

#include <exception>

// The socket layer's exception: the system error number and a formatted text
// "Exception in <file> () at line <line> : <operation> (error <number>)".
// Thrown by value, caught by reference.
class KNException : public std::exception
{
public:
    static constexpr int kTextSize = 260;

    KNException(int errorNumber, const char* sourceFile, long line, const char* operation);

    int GetErrorNumber() const { return m_ErrorNumber; }
    const char* GetText() const { return m_Text; }

    // The same text as GetText, so that generic handlers show something useful.
    const char* what() const noexcept override { return m_Text; }

private:
    int m_ErrorNumber;
    char m_Text[kTextSize];
};

// Raises KNException for the failing call at this line of this file.
#define KN_THROW(operation, errorNumber) throw KNException((errorNumber), __FILE__, __LINE__, (operation))
