#pragma once

// One open file descriptor (a socket or a file), closed when its owner goes.
// Movable, not copyable; -1 means none.

#include <unistd.h>
#include <utility>

class OwnedDescriptor
{
public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int descriptor) : m_Descriptor(descriptor) {}
    ~OwnedDescriptor() { Reset(); }
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : m_Descriptor(other.Release()) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    int Get() const { return m_Descriptor; }
    bool IsOpen() const { return m_Descriptor >= 0; }
    // Closes the one held (if any) and holds the new one.
    void Reset(int descriptor = -1)
    {
        if (m_Descriptor >= 0)
            ::close(m_Descriptor);
        m_Descriptor = descriptor;
    }
    // Hands the descriptor over without closing it.
    int Release() { return std::exchange(m_Descriptor, -1); }

private:
    int m_Descriptor = -1;
};
