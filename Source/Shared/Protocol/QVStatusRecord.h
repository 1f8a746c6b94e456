#pragma once

// The records a server writes to a manager, in one place for the server and the test
// servers alike: a status reply's header and its record per client, and the line a
// kick or warn reply gives for each client it acted on. Header-only: the wire form,
// like the tags, with no class of the protocol library behind it. QVServerStatus reads
// the header and the client records by the same field positions.

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"

#include <string>
#include <vector>

namespace QVStatusRecord {

// Argument positions of a status header.
enum HeaderField : size_t
{
    HEADER_UPTIME,
    HEADER_RESERVED_NUMBER,
    HEADER_CLIENT_COUNT,
    HEADER_RESERVED_TEXT,
    HEADER_VERSION_TEXT,
    HEADER_PROTOCOL,
    HEADER_STATE,
    HEADER_FIELD_COUNT
};

// Argument positions of a client record.
enum RecordField : size_t
{
    RECORD_ID,
    RECORD_UNIQUE_ID,
    RECORD_ADDRESS,
    RECORD_CONNECTED_SECONDS,
    RECORD_NEXT_POLL,
    RECORD_LAST_RESPONSE,
    RECORD_MACHINE_ID,
    RECORD_TEACHER,
    RECORD_COMPUTER_NAME,
    RECORD_USER_NAME,
    RECORD_FIELD_COUNT
};

// The header's fields that no server of this protocol fills in.
inline constexpr char kReservedNumber[] = "0";
inline constexpr char kReservedText[] = "";

// One client as a status reply describes it. Empty ids and names go out as "NOID".
struct Client
{
    int id = 0;
    std::string uniqueId;
    // "a.b.c.d(port)".
    std::string address;
    int connectedSeconds = 0;
    // Server times (seconds since the server started); -1 when none.
    int nextPoll = -1;
    int lastResponse = -1;
    std::string machineId;
    bool teacher = false;
    // UTF-8.
    std::string computerName;
    std::string userName;
};

inline std::string OrNoId(const std::string& text)
{
    return text.empty() ? std::string(QVProtocol::kNoId) : text;
}

// The arguments of a status header: the server's uptime in seconds, how many records
// follow, its version text and its run state (QVServerRunState's number).
inline std::vector<std::string> HeaderArguments(int uptime, size_t clientCount, const std::string& versionText,
                                                int state)
{
    std::vector<std::string> arguments(HEADER_FIELD_COUNT);
    arguments[HEADER_UPTIME] = std::to_string(uptime);
    arguments[HEADER_RESERVED_NUMBER] = kReservedNumber;
    arguments[HEADER_CLIENT_COUNT] = std::to_string(clientCount);
    arguments[HEADER_RESERVED_TEXT] = kReservedText;
    arguments[HEADER_VERSION_TEXT] = versionText;
    arguments[HEADER_PROTOCOL] = QVProtocol::kProtocolVersionText;
    arguments[HEADER_STATE] = std::to_string(state);
    return arguments;
}

// The arguments of one client's record.
inline std::vector<std::string> RecordArguments(const Client& client)
{
    std::vector<std::string> arguments(RECORD_FIELD_COUNT);
    arguments[RECORD_ID] = std::to_string(client.id);
    arguments[RECORD_UNIQUE_ID] = OrNoId(client.uniqueId);
    arguments[RECORD_ADDRESS] = client.address;
    arguments[RECORD_CONNECTED_SECONDS] = std::to_string(client.connectedSeconds);
    arguments[RECORD_NEXT_POLL] = std::to_string(client.nextPoll);
    arguments[RECORD_LAST_RESPONSE] = std::to_string(client.lastResponse);
    arguments[RECORD_MACHINE_ID] = OrNoId(client.machineId);
    arguments[RECORD_TEACHER] = QVProtocol::Flag(client.teacher);
    arguments[RECORD_COMPUTER_NAME] = OrNoId(client.computerName);
    arguments[RECORD_USER_NAME] = OrNoId(client.userName);
    return arguments;
}

// The one argument of the record a kick or warn reply gives per client it acted on:
// "Client:a.b.c.d(port) (next poll,last answer)\n".
inline std::string ActedOnLine(const std::string& address, int nextPoll, int lastResponse)
{
    return "Client:" + address + " (" + std::to_string(nextPoll) + "," + std::to_string(lastResponse) + ")\n";
}

} // namespace QVStatusRecord
