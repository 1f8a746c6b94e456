/*
 * Answers from the attached stream's own flags; Clear replaces them all, so 0 drops earlier
 * errors.
 */
#include "Utils/CStream.h"

bool CStream::IsGood() const
{
    return m_Ios != nullptr && m_Ios->good();
}
bool CStream::IsEof() const
{
    return m_Ios == nullptr || m_Ios->eof();
}
bool CStream::IsBad() const
{
    return m_Ios == nullptr || m_Ios->bad();
}

void CStream::Clear(int state)
{
    if (m_Ios != nullptr)
        m_Ios->clear(static_cast<std::ios_base::iostate>(state));
}
