#include "Projects/ControlPanel/QVServerOptionsTexts.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/ResId.h"

namespace QVServerOptionsTexts {

namespace {

const int kSecondsPerMinute = 60;
const int kSecondsPerHalfMinute = 30;

// By Option.
const wchar_t* const kNames[kOptionCount] = {L"verbosity", L"time-out", L"client id of reconnecting clients", L"port"};

Kel::String NameOf(Option option)
{
    return option >= 0 && option < kOptionCount ? Kel::String(kNames[option]) : Kel::String();
}

} // namespace

Kel::String TimeoutReadout(int seconds)
{
    const int minutes = seconds / kSecondsPerMinute;
    const int halves = seconds / kSecondsPerHalfMinute;
    const bool half = halves >= 0 && halves % 2 == 1;
    Kel::String text = Kel::String::FromInt(minutes);
    if (half)
        text += L".5";
    text += L" ";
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
    if (rest != 0 || minutes == 0)
        text += (text.IsEmpty() ? Kel::String() : Kel::String(L" ")) +
                counted(rest, ControlPanelString::IDS_SECOND, ControlPanelString::IDS_SECONDS);
    return text;
}

Kel::String AddressWithPort(const Kel::String& address, int port)
{
    const int colon = address.Find(L':');
    const Kel::String host = colon < 0 ? address : address.SubString(0, static_cast<size_t>(colon));
    return host + L":" + Kel::String::FromInt(port);
}

Kel::String Reading()
{
    return L"Reading the options from the Quorvis...";
}

Kel::String Sending()
{
    return L"Sending the change to the Quorvis...";
}

Kel::String NotReadYet()
{
    return L"not read from the Quorvis yet.";
}

Kel::String UnknownReadout()
{
    return L"unknown";
}

Kel::String Unknown(Option option, const Kel::String& reason)
{
    return Kel::String(L"The ") + NameOf(option) + L" is unknown: " + reason;
}

Kel::String AllUnknown(const Kel::String& reason)
{
    return Kel::String(L"The options are unknown: ") + reason;
}

Kel::String TimeoutOutsideSlider(int seconds, int lowest, int highest)
{
    return Kel::String(L"The Quorvis holds ") + Kel::String::FromInt(seconds) + L" s, outside the " +
           Kel::String::FromInt(lowest) + L" to " + Kel::String::FromInt(highest) + L" s this page sets.";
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
    return Kel::String(L"Another manager changed the ") + NameOf(option) + L" from " + ValueText(option, read) +
           L" to " + ValueText(option, now) + L" since this page read it.\nReplace it with " +
           ValueText(option, wanted) + L"?";
}

Kel::String CouldNotChange(Option option)
{
    return Kel::String(L"The ") + NameOf(option) + L" could not be changed.";
}

Kel::String RequestName(Option option)
{
    static const wchar_t* const kRequestNames[kOptionCount] = {L"Verbosity", L"Time out",
                                                               L"Assign same client ID to reconnecting clients",
                                                               L"Change Port"};
    return option >= 0 && option < kOptionCount ? Kel::String(kRequestNames[option]) : Kel::String();
}

Kel::String TestNotRun()
{
    return L"The simulated clients could not be opened.";
}

} // namespace QVServerOptionsTexts
