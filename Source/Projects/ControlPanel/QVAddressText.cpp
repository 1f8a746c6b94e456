/*
 * Classifies and trims the address texts a user types or a server record carries, without any
 * network look-up. Each check takes the whole text as given and keeps no state, so callers may use
 * them in any order. HostWithoutPort is the only one that rewrites its input; the others test it
 * unchanged, so a port or stray blank makes the address checks fail.
 */
#include "Projects/ControlPanel/QVAddressText.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerVariables.h"

#include <arpa/inet.h>

namespace {

const wchar_t kLocalHost[] = L"127.0.0.1";
const wchar_t kAnyAddress[] = L"*.*.*.*";
// The limits of names in the domain name system.
constexpr size_t kMaxHostNameLength = 253;
constexpr size_t kMaxLabelLength = 63;

} // namespace

bool IsLocalHostAddress(const Kel::String& address)
{
    return address == Kel::String(kLocalHost);
}

Kel::String HostWithoutPort(const Kel::String& text)
{
    Kel::String host = text;
    for (wchar_t mark : {L'(', L':'})
    {
        const int at = host.Find(mark);
        if (at >= 0)
            host = host.SubString(0, static_cast<size_t>(at));
    }
    size_t length = host.GetLength();
    while (length > 0 && (host[length - 1] == L' ' || host[length - 1] == L'\t'))
        --length;
    return host.SubString(0, length);
}

bool IsDottedAddress(const Kel::String& host)
{
    in_addr parsed{};
    return ::inet_pton(AF_INET, ToUTF8(host).c_str(), &parsed) == 1;
}

bool IsHostNameText(const std::string& host)
{
    if (host.empty() || host.size() > kMaxHostNameLength)
        return false;
    size_t label = 0;
    for (const char c : host)
    {
        if (c == '.')
        {
            // Refuses a leading dot and two dots in a row; the final return refuses a trailing
            // one.
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed || ++label > kMaxLabelLength)
            return false;
    }
    return label > 0;
}

bool IsAnyAddressPattern(const Kel::String& pattern)
{
    return pattern == Kel::String(kAnyAddress);
}

bool IsValidPortText(const Kel::String& text)
{
    const size_t length = text.GetLength();
    // Bounding the length first keeps value from overflowing below. Leading zeros count as digits:
    // "00080" passes as 80.
    if (length == 0 || length > QVVariableLimits::kMaxPortDigits)
        return false;
    int value = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + (text[i] - L'0');
    }
    return value >= QVVariableLimits::kMinPort && value <= QVVariableLimits::kMaxPort;
}
