// Texts of the server-options page that follow from values alone: the time-out's
// read-out, the server address after a port change, and what the page says about the
// options it could not read, about its requests under way, and about a value another
// manager changed since the page read it.
#pragma once

#include "Utils/KelString.h"

namespace QVServerOptionsTexts {

// A time-out in seconds in minutes and halves, truncated: "1 minute" for 60 to 89 s,
// "1.5 minutes" for 90 to 119 s, "10 minutes" for 600 s. The unit words come from the
// "ControlPanel" module's strings, so that module must be installed.
Kel::String TimeoutReadout(int seconds);

// A time-out in seconds exactly, for the sentences that compare two: "3 minutes 20
// seconds", "3 minutes", "45 seconds".
Kel::String ExactTimeout(int seconds);

// The address moved to the port: the text before its first ':' (the whole text when it
// has none), ':' and the port in decimal.
Kel::String AddressWithPort(const Kel::String& address, int port);

// What the page says while its requests run.
Kel::String Reading();
Kel::String Sending();
// Why an option is unknown before its first read.
Kel::String NotReadYet();
// The time-out's read-out while the server's time-out is not known.
Kel::String UnknownReadout();

// The options by what the page calls them, in the page's order.
enum Option
{
    kVerbosity,
    kTimeout,
    kIdentifyReconnecting,
    kPort,
    kOptionCount
};

// "The verbosity is unknown: " and the reason.
Kel::String Unknown(Option option, const Kel::String& reason);
// The one line for every option unknown for the same reason.
Kel::String AllUnknown(const Kel::String& reason);
// A time-out the server holds that the slider cannot show (it sets 60 to 600 s).
Kel::String TimeoutOutsideSlider(int seconds, int lowest, int highest);
// A value as the page shows it in a sentence: the number, the time-out exactly in
// words (ExactTimeout), the check box's on or off.
Kel::String ValueText(Option option, int value);
// The question before a write: another manager changed the option from what the page
// read to what the server holds now; replace it with what the user chose?
Kel::String ChangedElsewhere(Option option, int read, int now, int wanted);
// The sentence of a failed change, before its reason.
Kel::String CouldNotChange(Option option);
// The option's change as its user knows it (its label or button), when no answer came.
Kel::String RequestName(Option option);
// Run Test could not open its clients (the server's host was not found).
Kel::String TestNotRun();

} // namespace QVServerOptionsTexts
