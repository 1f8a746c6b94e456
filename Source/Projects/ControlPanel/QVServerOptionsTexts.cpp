#include "Projects/ControlPanel/QVServerOptionsTexts.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/ResId.h"

namespace QVServerOptionsTexts {

namespace {

const int kSecondsPerMinute = 60;
const int kSecondsPerHalfMinute = 30;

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

Kel::String AddressWithPort(const Kel::String& address, int port)
{
    const int colon = address.Find(L':');
    const Kel::String host = colon < 0 ? address : address.SubString(0, static_cast<size_t>(colon));
    return host + L":" + Kel::String::FromInt(port);
}

} // namespace QVServerOptionsTexts
