#pragma once

#include <cstddef>
#include <cstdint>

// The buffer of one send or receive: at most kCapacity bytes.
class KNPacket
{
public:
    static constexpr size_t kCapacity = 4096;

    KNPacket();
    // A length of 0 takes the strlen of the bytes; more than kCapacity bytes are cut;
    // null bytes give an empty packet.
    KNPacket(const void* bytes, size_t length);

    size_t GetCapacity() const { return m_Capacity; }
    size_t GetLength() const { return m_Length; }
    void SetLength(size_t length) { m_Length = length < m_Capacity ? length : m_Capacity; }
    const unsigned char* GetData() const { return m_Data; }
    unsigned char* GetData() { return m_Data; }

private:
    uint64_t m_Capacity;
    uint64_t m_Length;
    unsigned char m_Data[kCapacity];
};
