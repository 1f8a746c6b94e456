#include "Utils/Network/KNException.h"

#include <cstdio>
#include <cstring>

KNException::KNException(int errorNumber, const char* sourceFile, long line, const char* operation) :
    m_ErrorNumber(errorNumber)
{
    // snprintf cuts the text to kTextSize - 1 characters.
    std::snprintf(m_Text, sizeof(m_Text), "Exception in %s (%s) at line %ld : %s (error %d)",
                  sourceFile ? sourceFile : "", "", line, operation ? operation : "", errorNumber);
    std::snprintf(m_Operation, sizeof(m_Operation), "%s", operation ? operation : "");
}

std::string KNException::GetSystemText() const
{
    if (m_ErrorNumber == 0)
        return m_Operation;
    char buffer[kTextSize];
    // The GNU strerror_r: the text may or may not be written into the buffer.
    const char* text = ::strerror_r(m_ErrorNumber, buffer, sizeof(buffer));
    return std::string(text) + " (error " + std::to_string(m_ErrorNumber) + ")";
}
