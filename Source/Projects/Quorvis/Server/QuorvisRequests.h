#pragma once

// The requests whose arguments take reading, as plain values: each parser reads
// a message's arguments once, by position, and the handler acts on the result.
// Parsers touch no socket and no server state.

#include "Utils/KelString.h"

#include <cstdint>
#include <string>
#include <vector>

// A program copy's session start. Texts are kept as the server keeps peer texts
// (valid UTF-8, cut to kMaxPeerTextBytes); a missing argument takes its default.
struct SessionStart
{
    std::string version;
    std::string feature;
    // Empty for none ("NOID" on the wire).
    std::string uid;
    int protocol = 0;
    int clientNumber = 0;
    // Empty for none ("NOID" on the wire).
    std::string machineId;
    Kel::String computerName;
    Kel::String userName;
    // The id the copy held before a restart; 0 for none.
    int clientId = 0;
    // The lowest server protocol the copy accepts; 0 for any.
    int requiredServerProtocol = 0;
};
SessionStart ParseSessionStart(const std::vector<std::string>& arguments);

// A send-files request: target count and ids, the sender's value, file count and
// names, and the answer-to-request flag.
struct SendFilesRequest
{
    std::vector<int> targets;
    int value = 0;
    // One per announced stream, valid UTF-8; a missing name is empty.
    std::vector<std::string> names;
    bool answerToRequest = false;
    // False when a count is negative or beyond what a datagram can carry, or
    // arguments are left over after the flag: such a request is refused.
    bool wellFormed = false;
};
SendFilesRequest ParseSendFiles(const std::vector<std::string>& arguments);

// A teacher's request for files: the holder count, the holders' ids and the value.
struct RequestFilesRequest
{
    // False without a positive holder count: the request is ignored, unanswered.
    bool present = false;
    // False when the count is beyond what a datagram can carry: refused.
    bool wellFormed = false;
    // The positive ids among those the count covers.
    std::vector<int32_t> holders;
    // The argument after the count's ids; 0 when missing.
    int value = 0;
};
RequestFilesRequest ParseRequestFiles(const std::vector<std::string>& arguments);

// A management set-variable request, its value read for the variable it names.
struct VariableSetting
{
    // A VARIABLE_ index; VARIABLE_NOT_FOUND for a name the server does not know.
    int variable = -1;
    // The value as given.
    std::string text;
    // Access lists: the patterns, comma-separated, empty pieces dropped.
    std::vector<std::string> patterns;
    // The number the value reads as (ProtocolNumber): the port unchecked, the
    // time-out and the verbosity brought into their ranges, the flag's 0 or not.
    long long number = 0;
    // The teacher password: "current:new" digests, empty pieces dropped. A value
    // of ":new" gives one piece and firstPassword, which counts only while no
    // password is stored.
    std::vector<std::string> passwordPieces;
    bool firstPassword = false;
};
// False when the request has fewer than a name and a value. Each value is read by its
// variable's row of the server's table (QuorvisVariables.cpp, where this is defined).
bool ParseVariableSetting(const std::vector<std::string>& arguments, VariableSetting& out);
