// The managed server's address as the panel keeps it: "host" or "host:port" under the
// per-user settings node "ServerSettings", value "Server". Read at start, written at
// exit. Whatever the store holds, reading gives an address the panel can use.
#pragma once

#include "Protocol/QVServerAddress.h"
#include "Utils/KelString.h"

class Settings;

namespace QVServerAddressSetting {

extern const wchar_t kNodeLabel[];     // "ServerSettings"
extern const wchar_t kValueLabel[];    // "Server"
extern const wchar_t kDefaultServer[]; // "127.0.0.1:7312"
// A host name of 253 characters, a colon and five digits; a longer text is no address.
constexpr size_t kMaxAddressLength = 259;

// The stored text; the default without settings, node or value, and for an empty or
// overlong text.
Kel::String Read(Settings* settings);
// Replaces the node in the user store and saves that store alone. False without
// settings or when the save failed.
bool Write(Settings* settings, const Kel::String& address);

// The address to connect to: the host before the first colon, the port after it. No
// colon, or a port that is not a number from 1 to 65535, gives port 7312 (a port
// stored out of range must not wrap into another one).
QVServerAddress Parse(const Kel::String& address);

} // namespace QVServerAddressSetting
