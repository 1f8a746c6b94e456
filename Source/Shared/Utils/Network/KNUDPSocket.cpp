/*
 * Fixes the socket type and protocol of KNIPSocket to UDP.
 */
#include "Utils/Network/KNUDPSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

KNUDPSocket::KNUDPSocket(const KNIPAddr* bindAddress) : KNIPSocket(SOCK_DGRAM, IPPROTO_UDP, bindAddress)
{
}
