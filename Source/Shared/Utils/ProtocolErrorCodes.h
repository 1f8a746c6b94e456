#pragma once

#include <cstdint>

// The client and management protocol's error category and its codes.
// A reply code from the server becomes Error(kProtocolErrorCategory, code) unchanged.
const int32_t kProtocolErrorCategory = 18;

enum ProtocolErrorCode : int32_t
{
    PROTOCOL_NO_REPLY = 301,             // sent, but no usable reply within the wait; bad variable request
    PROTOCOL_NOT_CONNECTED = 302,        // no socket, send failed, or status without a running state
    PROTOCOL_DUPLICATE_ID = 304,         // a copy with the same unique id is connected
    PROTOCOL_SESSION_CLOSED = 306,       // the server closed the session
    PROTOCOL_VERSION_MISMATCH = 307,     // the server speaks another protocol version
    PROTOCOL_NO_CLIENT_ID = 308,         // a session reply without a client id
    PROTOCOL_NOT_SENT = 309,             // preset of every request; no acknowledgement came
    PROTOCOL_NO_PERMISSION = 312,        // file permissions refused the operation
    PROTOCOL_NO_ACCESS_SETTINGS = 313,   // the client or the manager allow list is empty
    PROTOCOL_SOCKET_FAILED = 314,        // the server's socket could not be made or bound
    PROTOCOL_SERVICE_NOT_FOUND = 315,    // service (none on Linux): the program to install is missing
    PROTOCOL_NO_SERVICE_MANAGER = 316,   // service: the service manager could not be opened
    PROTOCOL_SERVICE_NOT_CREATED = 317,  // service: it could not be created
    PROTOCOL_SERVICE_NOT_STARTED = 318,  // service: it could not be started
    PROTOCOL_SERVICE_NOT_OPENED = 319,   // service: it could not be opened
    PROTOCOL_WRONG_PASSWORD = 320,       // the current teacher password given is wrong
    PROTOCOL_REQUEST_NOT_ACCEPTED = 321, // no acceptance of a file request; client list "-1"
    PROTOCOL_SERVER_NOT_RUNNING = 323,   // the server is not running
    PROTOCOL_NO_EXPECTED_REPLY = 326,    // a request that expects a particular reply got none
    PROTOCOL_FILE_NOT_WRITTEN = 327,     // what the server sent could not be written to the file
};
