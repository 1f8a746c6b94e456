// Texts of the server-options page that follow from values alone: the time-out's
// read-out and the server address after a port change.
#pragma once

#include "Utils/KelString.h"

namespace QVServerOptionsTexts {

// A time-out in seconds in minutes and halves, truncated: "1 minute" for 60 to 89 s,
// "1.5 minutes" for 90 to 119 s, "10 minutes" for 600 s. The unit words come from the
// "ControlPanel" module's strings, so that module must be installed.
Kel::String TimeoutReadout(int seconds);

// The address moved to the port: the text before its first ':' (the whole text when it
// has none), ':' and the port in decimal.
Kel::String AddressWithPort(const Kel::String& address, int port);

} // namespace QVServerOptionsTexts
