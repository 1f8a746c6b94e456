/*
 * Builds the options page's sentences from plain values and string resources, and keeps no state
 * of its own. Fixed sentences are loaded by id through Text, while those about one option take its
 * name from a table indexed by Option and pass it on with the reason or values. Time-outs have two
 * formatters: a truncating one for the read-out and an exact one, reached through ValueText, for
 * sentences that compare values.
 */
#include "Projects/ControlPanel/QVServerOptionsTexts.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/ResId.h"

#include <vector>

namespace QVServerOptionsTexts {

namespace {

const int kSecondsPerMinute = 60;
const int kSecondsPerHalfMinute = 30;

// By Option: what sentences call it, and its change as its user knows it.
const int kNames[kOptionCount] = {ControlPanelString::IDS_OPTION_VERBOSITY, ControlPanelString::IDS_OPTION_TIMEOUT,
                                  ControlPanelString::IDS_OPTION_IDENTIFY, ControlPanelString::IDS_OPTION_PORT};
// Both tables must follow the enum's order. A new Option needs its entry at the same position in
// each, or the lookups return another option's text or load id 0.
const int kRequestNames[kOptionCount] = {
    ControlPanelString::IDS_VERBOSITY_REQUEST, ControlPanelString::IDS_TIMEOUT_REQUEST,
    ControlPanelString::IDS_IDENTIFY_REQUEST, ControlPanelString::IDS_CHANGE_PORT_REQUEST};

Kel::String Text(int id)
{
    return LoadResIdString(ResId(id));
}

Kel::String NameOf(Option option)
{
    // Keeps kOptionCount and anything else outside the enum from indexing past the table; the name
    // is then empty.
    return option >= 0 && option < kOptionCount ? Text(kNames[option]) : Kel::String();
}

} // namespace

Kel::String TimeoutReadout(int seconds)
{
    const int minutes = seconds / kSecondsPerMinute;
    // An odd number of half minutes leaves a half over: 100 s gives 1 minute and 3 halves, so 1.5;
    // 130 s gives 2 and 4, so 2.
    const int halves = seconds / kSecondsPerHalfMinute;
    const bool half = halves >= 0 && halves % 2 == 1;
    Kel::String text = Kel::String::FromInt(minutes);
    if (half)
        text += L".5";
    text += L" ";
    // Only exactly one minute takes the singular; 1.5 and 0 take the plural.
    text += LoadResIdString(
        ResId(minutes == 1 && !half ? ControlPanelString::IDS_MINUTE : ControlPanelString::IDS_MINUTES));
    return text;
}

Kel::String ExactTimeout(int seconds)
{
    // Whole minutes, then the seconds left: no two time-outs read alike.
    const int minutes = seconds / kSecondsPerMinute;
    const int rest = seconds % kSecondsPerMinute;
    auto counted = [](int count, int one, int many) {
        return Kel::String::FromInt(count) + L" " + LoadResIdString(ResId(count == 1 ? one : many));
    };
    Kel::String text;
    if (minutes != 0)
        text = counted(minutes, ControlPanelString::IDS_MINUTE, ControlPanelString::IDS_MINUTES);
    // Seconds are also written when there are no minutes, so 0 gives "0 seconds" and not an empty
    // text.
    if (rest != 0 || minutes == 0)
        text += (text.IsEmpty() ? Kel::String() : Kel::String(L" ")) +
                counted(rest, ControlPanelString::IDS_SECOND, ControlPanelString::IDS_SECONDS);
    return text;
}

Kel::String AddressWithPort(const Kel::String& address, int port)
{
    // Cutting at the colon replaces an old port instead of adding a second: "host:4000" with 5000
    // gives "host:5000".
    const int colon = address.Find(L':');
    const Kel::String host = colon < 0 ? address : address.SubString(0, static_cast<size_t>(colon));
    return host + L":" + Kel::String::FromInt(port);
}

Kel::String Reading()
{
    return Text(ControlPanelString::IDS_READING_OPTIONS);
}

Kel::String Sending()
{
    return Text(ControlPanelString::IDS_SENDING_OPTION);
}

Kel::String NotReadYet()
{
    return Text(ControlPanelString::IDS_OPTIONS_NOT_READ_YET);
}

Kel::String UnknownReadout()
{
    return Text(ControlPanelString::IDS_UNKNOWN_READOUT);
}

Kel::String Unknown(Option option, const Kel::String& reason)
{
    return Kel::String(ResId(ControlPanelString::IDS_OPTION_UNKNOWN), NameOf(option), reason);
}

Kel::String AllUnknown(const Kel::String& reason)
{
    return Kel::String(ResId(ControlPanelString::IDS_OPTIONS_UNKNOWN), reason);
}

Kel::String TimeoutOutsideSlider(int seconds, int lowest, int highest)
{
    return Kel::String(ResId(ControlPanelString::IDS_TIMEOUT_OUTSIDE_SLIDER),
                       std::vector<Kel::String>{Kel::String::FromInt(seconds), Kel::String::FromInt(lowest),
                                                Kel::String::FromInt(highest)});
}

Kel::String ValueText(Option option, int value)
{
    switch (option)
    {
        case kTimeout: return ExactTimeout(value);
        case kIdentifyReconnecting: return value ? L"on" : L"off";
        default: return Kel::String::FromInt(value);
    }
}

Kel::String ChangedElsewhere(Option option, int read, int now, int wanted)
{
    // Needs ValueText's exact time-outs: TimeoutReadout would show both 190 s and 200 s as "3
    // minutes", hiding the change being asked about.
    return Kel::String(ResId(ControlPanelString::IDS_OPTION_CHANGED_ELSEWHERE),
                       std::vector<Kel::String>{NameOf(option), ValueText(option, read), ValueText(option, now),
                                                ValueText(option, wanted)});
}

Kel::String CouldNotChange(Option option)
{
    return Kel::String(ResId(ControlPanelString::IDS_OPTION_NOT_CHANGED), NameOf(option));
}

Kel::String RequestName(Option option)
{
    return option >= 0 && option < kOptionCount ? Text(kRequestNames[option]) : Kel::String();
}

Kel::String TestNotRun()
{
    return Text(ControlPanelString::IDS_TEST_NOT_RUN);
}

} // namespace QVServerOptionsTexts
