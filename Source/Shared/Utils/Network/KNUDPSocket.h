#pragma once

#include "Utils/Network/KNIPSocket.h"

// A UDP datagram socket, bound to the address when one is given.
class KNUDPSocket : public KNIPSocket
{
public:
    explicit KNUDPSocket(const KNIPAddr* bindAddress = nullptr);
};
