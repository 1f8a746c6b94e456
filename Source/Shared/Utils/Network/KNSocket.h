#pragma once

#include "Utils/NonCopyable.h"

#include <cstdint>

// Owns one socket descriptor. The socket exists from construction on; Close
// releases it and Create makes a new one with the same family, type and protocol.
// Every failing system call raises KNException.
class KNSocket : public NonCopyable
{
public:
    // Flags of Select.
    enum
    {
        SELECT_READ = 1,
        SELECT_WRITE = 2,
        SELECT_EXCEPTION = 4
    };

    KNSocket(int family, int type, int protocol);
    virtual ~KNSocket();

    // Opens a new descriptor when none is open; "socket" on failure.
    virtual void Create();
    // Closes an open descriptor; the descriptor is -1 afterwards in any case.
    virtual void Close();

    // setsockopt at the socket level; "setsockopt" on failure.
    void SetOption(int option, int32_t value);

    bool IsOpen() const { return m_Descriptor >= 0; }
    int GetDescriptor() const { return m_Descriptor; }
    int GetFamily() const { return m_Family; }
    int GetType() const { return m_Type; }
    int GetProtocol() const { return m_Protocol; }

    // Waits at most timeoutSeconds (0 looks without waiting) until one of the first
    // count sockets is ready for what the flags ask. Each result byte is 1 (readable),
    // 2 (writable), 4 (exceptional condition) or 0; null entries give 0, a closed
    // socket raises "select".
    // Returns true when at least one socket is ready; "select" on failure.
    // A pending error of the first socket is read (and so cleared) and reported on
    // standard error.
    static bool Select(int flags, int count, KNSocket* const* sockets, unsigned char* results, int timeoutSeconds);

protected:
    // The socket's pending error (SO_ERROR), cleared by reading it; false when the
    // read itself failed.
    bool ReadPendingError(int& pendingError) const;

    int m_Family;
    int m_Type;
    int m_Protocol;
    int m_Descriptor;
};
