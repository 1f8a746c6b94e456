/*
 * Fixes the socket type and protocol of KNIPSocket to TCP.
 */
#include "Utils/Network/KNTCPSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

KNTCPSocket::KNTCPSocket(const KNIPAddr* bindAddress) : KNIPSocket(SOCK_STREAM, IPPROTO_TCP, bindAddress)
{
}
