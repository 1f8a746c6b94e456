/*
 * Turns the argument lists of three requests into plain structs: a missing argument gets a
 * default, and flags in the two file requests tell the caller which of them to refuse. The session
 * start is read at fixed positions, while the file requests carry counts that decide where the
 * later arguments lie. Those counts come from the sender, so they are bounded before they drive a
 * loop or an index.
 */
#include "Projects/Quorvis/Server/QuorvisRequests.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TextEncodings.h"

#include <algorithm>

namespace {
using Arguments = std::vector<std::string>;

// No count in a message can ask for more strings than one datagram can carry
// (each string takes at least two bytes).
const long long kMaxCountInDatagram = QVProtocol::kMaxDatagramBytes / 2;

// The session start's arguments, by position.
enum SessionStartArgument
{
    // The order is the wire order: a new argument goes at the end, or those after it would be read
    // from the wrong position.
    ARG_VERSION,
    ARG_FEATURE,
    ARG_UID,
    ARG_PROTOCOL,
    ARG_CLIENT_NUMBER,
    ARG_MACHINE_ID,
    ARG_COMPUTER_NAME,
    ARG_USER_NAME,
    ARG_CLIENT_ID,
    ARG_REQUIRED_SERVER_PROTOCOL
};

// A text the server keeps, or the fallback when the message is shorter.
std::string KeptText(const Arguments& arguments, size_t index, const std::string& fallback)
{
    return KeptPeerText(index < arguments.size() ? arguments[index] : fallback);
}

int NumberArgument(const Arguments& arguments, size_t index, int fallback)
{
    return index < arguments.size() ? ProtocolInt(arguments[index]) : fallback;
}

// "NOID" stands for none.
std::string IdText(const Arguments& arguments, size_t index)
{
    const std::string id = KeptText(arguments, index, std::string());
    return id == QVProtocol::kNoId ? std::string() : id;
}

bool IsCountInDatagram(long long count)
{
    return count >= 0 && count <= kMaxCountInDatagram;
}
} // namespace

SessionStart ParseSessionStart(const Arguments& arguments)
{
    SessionStart start;
    start.version = KeptText(arguments, ARG_VERSION, QVProtocol::kDefaultVersion);
    start.feature = KeptText(arguments, ARG_FEATURE, QVProtocol::kDefaultFeature);
    start.uid = IdText(arguments, ARG_UID);
    start.protocol = NumberArgument(arguments, ARG_PROTOCOL, QVProtocol::kMissingProtocolVersion);
    start.clientNumber = NumberArgument(arguments, ARG_CLIENT_NUMBER, 0);
    start.machineId = IdText(arguments, ARG_MACHINE_ID);
    // Cut and repaired as UTF-8 bytes first, then converted, so the size limit counts bytes and
    // not characters.
    start.computerName = FromUTF8(KeptText(arguments, ARG_COMPUTER_NAME, std::string()));
    start.userName = FromUTF8(KeptText(arguments, ARG_USER_NAME, std::string()));
    start.clientId = NumberArgument(arguments, ARG_CLIENT_ID, 0);
    start.requiredServerProtocol = NumberArgument(arguments, ARG_REQUIRED_SERVER_PROTOCOL, 0);
    return start;
}

// Read by position; every count is checked against what arrived.
SendFilesRequest ParseSendFiles(const Arguments& arguments)
{
    // With 2, 7, 9, 5, 1, a.txt, 1 the targets are 7 and 9, the value 5, the one name a.txt and
    // the flag true; next ends at 7, the total, so the request is well formed.
    SendFilesRequest request;
    const size_t total = arguments.size();
    size_t next = 0;
    bool countsValid = true;
    if (next < total)
    {
        const long long count = ProtocolNumber(arguments[next++]);
        countsValid = IsCountInDatagram(count);
        // A refused count reads no ids, and a count larger than the list stops at its end.
        for (long long i = 0; countsValid && i < count && next < total; ++i)
            request.targets.push_back(ProtocolInt(arguments[next++]));
    }
    if (next < total)
        request.value = ProtocolInt(arguments[next++]);
    long long fileCount = 0;
    if (next < total)
    {
        fileCount = ProtocolNumber(arguments[next++]);
        if (!IsCountInDatagram(fileCount))
        {
            countsValid = false;
            // Zeroed because the loop below adds a name for each announced file even when the
            // arguments have run out.
            fileCount = 0;
        }
    }
    // The names are passed on to the targets as valid UTF-8.
    for (long long i = 0; i < fileCount; ++i)
        request.names.push_back(next < total ? ReplaceBadUTF8(arguments[next++]) : std::string());
    if (next < total)
        request.answerToRequest = ProtocolNumber(arguments[next++]) != 0;
    request.wellFormed = countsValid && next == total;
    return request;
}

RequestFilesRequest ParseRequestFiles(const Arguments& arguments)
{
    RequestFilesRequest request;
    const long long count = arguments.empty() ? 0 : ProtocolNumber(arguments[0]);
    request.present = count > 0;
    // A count beyond what any datagram could carry is refused outright.
    request.wellFormed = request.present && IsCountInDatagram(count);
    if (!request.wellFormed)
        return request;
    // The count is positive here, so arguments holds at least the count itself and the subtraction
    // cannot wrap.
    const size_t covered = std::min(static_cast<size_t>(count), arguments.size() - 1);
    for (size_t i = 1; i <= covered; ++i)
    {
        const int id = ProtocolInt(arguments[i]);
        if (id > 0)
            request.holders.push_back(id);
    }
    // The position follows from the announced count, not from the ids kept: 3, 4, 0, 9, 7 gives
    // holders 4 and 9, and the value 7 at index 4.
    const size_t valueIndex = static_cast<size_t>(count) + 1;
    if (valueIndex < arguments.size())
        request.value = ProtocolInt(arguments[valueIndex]);
    return request;
}
