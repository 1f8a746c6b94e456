/*
 * Fills a fixed buffer from the caller's bytes, cutting them at the capacity.
 */
#include "Utils/Network/KNPacket.h"

#include <cstring>

// m_Data stays unset; only the first m_Length bytes have meaning.
KNPacket::KNPacket() : m_Capacity(kCapacity), m_Length(0)
{
}

KNPacket::KNPacket(const void* bytes, size_t length) : m_Capacity(kCapacity), m_Length(0)
{
    if (bytes == nullptr)
        return;
    if (length == 0)
        length = std::strlen(static_cast<const char*>(bytes));
    if (length > kCapacity)
        length = kCapacity;
    std::memcpy(m_Data, bytes, length);
    m_Length = length;
}
