#include "Utils/Network/KNException.h"

#include <cstdio>

KNException::KNException(int errorNumber, const char* sourceFile, long line, const char* operation) :
    m_ErrorNumber(errorNumber)
{
    // snprintf cuts the text to kTextSize - 1 characters.
    std::snprintf(m_Text, sizeof(m_Text), "Exception in %s (%s) at line %ld : %s (error %d)",
                  sourceFile ? sourceFile : "", "", line, operation ? operation : "", errorNumber);
}
