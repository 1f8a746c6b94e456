/*
 * Splits fuzz input into address patterns and addresses, then checks the access-list rules of
 * QuorvisSettings against each other. Each pattern first goes through validation, adding and
 * whole-list replacement, which have to agree on what is settable. The lists built that way then
 * decide access for every address, and each address is also compared with each pattern directly
 * and as a stored entry. A broken rule is reported through Fail.
 */
#include "FuzzEntries.h"

#include "Protocol/QuorvisSettings.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kTarget[] = "access_pattern";
// Enough patterns to fill every list; more only slows the target down.
const size_t kMaxPatterns = 16;
const int kKinds[] = {QuorvisSettings::ALLOW_CLIENT, QuorvisSettings::ALLOW_MANAGE, QuorvisSettings::BLOCK_CLIENT,
                      QuorvisSettings::BLOCK_MANAGE};
const size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Compares exact text, so an entry that merely covers the pattern does not count.
bool Holds(const QuorvisSettings::AccessList& list, const std::string& pattern)
{
    for (const std::string& entry : list)
        if (entry == pattern)
            return true;
    return false;
}

} // namespace

namespace FuzzEntries {

int AccessPattern(const uint8_t* data, size_t size)
{
    std::vector<std::string> patterns;
    std::vector<std::string> addresses;
    const std::string input(reinterpret_cast<const char*>(data), size);
    bool inPatterns = true;
    size_t start = 0;
    // The bound includes the size itself, so the empty piece after a final newline is still a
    // line. The first empty line ends the patterns; later ones are kept as empty addresses.
    // Patterns past the limit are dropped.
    while (start <= input.size())
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        if (inPatterns && line.empty())
            inPatterns = false;
        else if (inPatterns && patterns.size() < kMaxPatterns)
            patterns.push_back(line);
        else if (!inPatterns)
            addresses.push_back(line);
        start = end + 1;
    }

    QuorvisSettings settings;
    std::vector<std::string> valid;
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        const std::string& pattern = patterns[i];
        // New entries must be settable, which asks more than valid (what a stored list holds).
        const bool isSettable = QuorvisSettings::IsSettableAddressPattern(pattern);
        if (isSettable && !QuorvisSettings::IsValidAddressPattern(pattern))
            Fail(kTarget, "a settable pattern is not valid");
        // Patterns take the kinds in turn: numbers 0 and 4 both go to ALLOW_CLIENT, number 3 to
        // BLOCK_MANAGE. A settable pattern repeated within one kind must still be accepted.
        const int kind = kKinds[i % kKindCount];
        if (settings.AddToAccessList(pattern, kind) != isSettable)
            Fail(kTarget, "adding a pattern disagrees with its validation");
        if (isSettable != Holds(*settings.GetAccessList(kind), pattern))
            Fail(kTarget, "the list after adding disagrees with the validation");
        if (isSettable)
            valid.push_back(pattern);
        if (QuorvisSettings::CompareAddressPattern(pattern, pattern) != 0)
            Fail(kTarget, "a pattern does not match itself");
    }
    // One unsettable pattern must make the whole replacement fail; an empty list must succeed.
    if (settings.SetAccessList(patterns, QuorvisSettings::ALLOW_CLIENT) != (valid.size() == patterns.size()))
        Fail(kTarget, "replacing a list disagrees with the validation");
    if (!settings.SetAccessList(valid, QuorvisSettings::ALLOW_MANAGE))
        Fail(kTarget, "a list of settable patterns is refused");
    // The local host has to be there even when no input pattern named it.
    if (!Holds(*settings.GetAccessList(QuorvisSettings::ALLOW_MANAGE), "127.0.0.1"))
        Fail(kTarget, "an allow list without the local host");
    settings.GetAccessListsText();

    for (const std::string& address : addresses)
    {
        // The server's numeric gate must read a dotted address as the text one does.
        unsigned parts[4] = {};
        char rest = 0;
        const bool dotted =
            std::sscanf(address.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) == 4 &&
            parts[0] < 256 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256;
        const uint32_t number = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
        // The dotted test comes last so that malformed addresses still run through both gates,
        // though their answers may differ.
        for (const int kind : {QuorvisSettings::ALLOW_CLIENT, QuorvisSettings::ALLOW_MANAGE})
            if (settings.CanAccess(address, kind) != settings.CanAccess(number, kind) && dotted)
                Fail(kTarget, "the numeric gate disagrees with the text one");
        for (const std::string& pattern : patterns)
        {
            const int forward = QuorvisSettings::CompareAddressPattern(pattern, address);
            const int backward = QuorvisSettings::CompareAddressPattern(address, pattern);
            // Only signs have to mirror, so 3 against -1 passes, but 0 must meet 0.
            if (Sign(forward) != -Sign(backward))
                Fail(kTarget, "comparing a pattern and an address is not antisymmetric");
            // A stored entry matches what it matched when written; an allow entry at most that.
            for (const int kind : kKinds)
            {
                const QuorvisSettings::StoredReading reading = QuorvisSettings::ReadStoredPattern(pattern, kind);
                if (reading.outcome == QuorvisSettings::StoredReading::INVALID)
                    continue;
                const bool read = reading.outcome != QuorvisSettings::StoredReading::NOT_READ;
                if (read && !QuorvisSettings::IsSettableAddressPattern(reading.pattern))
                    Fail(kTarget, "a stored entry is read as a pattern that cannot be set");
                const bool before = forward == 0;
                const bool now = read && QuorvisSettings::CompareAddressPattern(reading.pattern, address) == 0;
                const bool block = kind == QuorvisSettings::BLOCK_CLIENT || kind == QuorvisSettings::BLOCK_MANAGE;
                // A block entry must match exactly as before, since losing a match would let an
                // address in. An allow entry may match less, or not be read at all, but never
                // more.
                if (block ? before != now : now && !before)
                    Fail(kTarget, "a stored entry is read to match other than it matched");
            }
        }
    }
    for (const std::string& pattern : valid)
        settings.RemoveFromAccessList(pattern, QuorvisSettings::ALLOW_MANAGE);
    return 0;
}

} // namespace FuzzEntries
