#pragma once

#include "Utils/Network/KNIPSocket.h"

// A TCP stream socket, bound to the address when one is given.
class KNTCPSocket : public KNIPSocket
{
public:
    explicit KNTCPSocket(const KNIPAddr* bindAddress = nullptr);
};
