#pragma once

#include <exception>
#include <string>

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
    // The operation as thrown ("bind", kResolveOperation ...), cut to kOperationSize - 1.
    const char* GetOperation() const { return m_Operation; }
    // What the system says of the error, for a person: "Address already in use
    // (error 98)"; the operation alone when no error number came with it.
    std::string GetSystemText() const;

    // The same text as GetText, so that generic handlers show something useful.
    const char* what() const noexcept override { return m_Text; }

private:
    static constexpr int kOperationSize = 64;

    int m_ErrorNumber;
    char m_Text[kTextSize];
    char m_Operation[kOperationSize];
};

// The operation of the exception a failed name look-up raises: no such host.
inline constexpr char kResolveOperation[] = "resolve";
// The name server did not answer the look-up (the host may well exist).
inline constexpr char kNameServerOperation[] = "resolve: no answer from the name server";

// Raises KNException for the failing call at this line of this file.
#define KN_THROW(operation, errorNumber) throw KNException((errorNumber), __FILE__, __LINE__, (operation))
