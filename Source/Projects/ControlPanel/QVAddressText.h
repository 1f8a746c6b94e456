// Small operations on the address texts the panel shows and keeps: the server it
// manages, the texts discovery and status records give ("a.b.c.d(port)"), and the
// patterns of the access lists.
#pragma once

#include "Utils/KelString.h"

#include <string>

// The loopback address the panel treats as "this machine": exactly "127.0.0.1" (no
// trimming, no port).
bool IsLocalHostAddress(const Kel::String& address);

// The host of "host(port)", "host:port (name)" or "host": the text cut at the first
// "(", then at the first ":", without trailing blanks. A "(" or ":" at the start gives
// the empty text.
Kel::String HostWithoutPort(const Kel::String& text);

// A host written as four decimal numbers "a.b.c.d": an address that needs no lookup.
bool IsDottedAddress(const Kel::String& host);

// A text that can name a host: dot-separated labels of 1 to 63 letters, digits, '-' or
// '_', 253 characters at most (a dotted address is one). Anything else can be found by
// no look-up, so none is made for it.
bool IsHostNameText(const std::string& host);

// The wildcard pattern of the access lists: exactly "*.*.*.*".
bool IsAnyAddressPattern(const Kel::String& pattern);

// A port as typed: one to five decimal digits whose value is 1 to 65535. Anything
// else ("", "0", "70000", "12a", blanks) would name another server or none.
bool IsValidPortText(const Kel::String& text);
