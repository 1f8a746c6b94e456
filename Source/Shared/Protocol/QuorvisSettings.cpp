/*
 * Holds a server's settings and decides which addresses may manage it or be its clients. The four
 * access lists are kept twice: as the texts that were set, and as numbers parsed from them by
 * ParseAccessLists, which the methods that change a list run at their end. One CanAccess takes an
 * address as text and reads the texts, the other takes a 32-bit address and reads the parsed form;
 * both look at the allow list first and the block list second. New patterns must pass
 * AddressPatternProblem, while ReadStoredPattern turns wider, older spellings into ones that pass.
 */
#include "Protocol/QuorvisSettings.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/StdStringFunctions.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

constexpr char kLocalHost[] = "127.0.0.1";
constexpr uint32_t kLocalHostAddress = 0x7F000001;
constexpr int kAddressParts = 4;
constexpr size_t kMaxAddressPartDigits = 3;
constexpr int kMaxAddressPart = 255;
// Between the entries of a list shown to people (the status text).
constexpr char kListTextSeparator[] = ", ";

// Reads up to four numbers separated by "." from the start of the text, as
// scanf("%d.%d.%d.%d") does: each number may have leading white space and a
// sign; reading stops at the first part that is not a number.
int ReadDottedNumbers(const std::string& text, long long numbers[kAddressParts])
{
    // Returns how many numbers were read and leaves the rest of the array untouched, so callers
    // zero it first. "10.1.*" gives 2, "10.*.3" gives 1 and "*" gives 0. Text after the fourth
    // number, such as a port, is not looked at.
    size_t pos = 0;
    int count = 0;
    while (count < kAddressParts)
    {
        if (count > 0)
        {
            if (pos >= text.size() || text[pos] != '.')
                break;
            ++pos;
        }
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        {
            negative = text[pos] == '-';
            ++pos;
        }
        if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos])))
            break;
        long long value = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        {
            // Digits are still consumed but no longer added once the value has passed INT_MAX, so
            // a long run of digits cannot overflow the long long; the cap after the loop brings
            // the result back to INT_MAX.
            if (value <= INT_MAX)
                value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        value = std::min<long long>(value, INT_MAX);
        numbers[count++] = negative ? -value : value;
    }
    return count;
}

// The address reads as 127.0.0.1 (a port after it plays no part).
bool IsLocalHost(const std::string& address)
{
    static const long long kLocalHostNumbers[kAddressParts] = {127, 0, 0, 1};
    long long numbers[kAddressParts] = {};
    return ReadDottedNumbers(address, numbers) == kAddressParts &&
           std::equal(numbers, numbers + kAddressParts, kLocalHostNumbers);
}

// The length limit matters to IsValidAddressPattern, which converts the text with stoi or stol
// only after this check, so neither meets an empty text, a sign or an overlong number.
bool AllDigits(const std::string& s, size_t maxDigits)
{
    return !s.empty() && s.size() <= maxDigits &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

QuorvisSettings::QuorvisSettings() :
    m_Port(kDefaultPort),
    m_Timeout(kDefaultTimeout),
    m_Verbosity(kDefaultVerbosity),
    m_IdentifyReconnectingClients(false)
{
}

// A port out of range is refused and the old one stays.
bool QuorvisSettings::SetPort(int port)
{
    if (port < kMinPort || port > kMaxPort)
        return false;
    m_Port = port;
    return true;
}

void QuorvisSettings::SetTimeout(int seconds)
{
    // 0 means no change: the current time-out stays.
    if (seconds != 0)
        m_Timeout = seconds;
}

void QuorvisSettings::SetVerbosity(int level)
{
    m_Verbosity = std::max(level, 0);
}

void QuorvisSettings::SetIdentifyReconnectingClients(bool on)
{
    m_IdentifyReconnectingClients = on;
}

// Stored as given; IsValidPasswordDigest is a separate check that this does not make. An empty
// digest makes IsTeacherPassword refuse whatever it is given.
void QuorvisSettings::SetPassword(const std::string& digest)
{
    m_Password = digest;
}

// Reuses the switch of GetAccessList so that kinds are mapped to lists in one place. The cast is
// legal because this method runs only on a non-const object. Null for an unknown kind, which
// callers must check.
QuorvisSettings::AccessList* QuorvisSettings::MutableAccessList(int kind)
{
    return const_cast<AccessList*>(static_cast<const QuorvisSettings*>(this)->GetAccessList(kind));
}

const QuorvisSettings::AccessList* QuorvisSettings::GetAccessList(int kind) const
{
    switch (kind)
    {
        case ALLOW_MANAGE: return &m_ManagerAllow;
        case ALLOW_CLIENT: return &m_ClientAllow;
        case BLOCK_MANAGE: return &m_ManagerBlock;
        case BLOCK_CLIENT: return &m_ClientBlock;
        default: return nullptr;
    }
}

// Block lists do not count here: without an entry in its allow list, a kind of access admits no
// address at all.
bool QuorvisSettings::HasAccessSettings() const
{
    return !m_ClientAllow.empty() && !m_ManagerAllow.empty();
}

bool QuorvisSettings::CanAccess(const std::string& address, int kind) const
{
    const AccessList* allow = nullptr;
    const AccessList* block = nullptr;
    if (kind == ALLOW_MANAGE)
    {
        allow = &m_ManagerAllow;
        block = &m_ManagerBlock;
    }
    else if (kind == ALLOW_CLIENT)
    {
        allow = &m_ClientAllow;
        block = &m_ClientBlock;
    }
    else
    {
        return false;
    }
    // An empty pattern has to be skipped: CompareAddressPattern would find no number to compare
    // and return 0, a match with every address. "*" matches every address in just that way.
    auto matches = [&](const std::string& pattern) {
        return !pattern.empty() && CompareAddressPattern(pattern, address) == 0;
    };
    if (std::none_of(allow->begin(), allow->end(), matches))
        return false;
    // Comes after the allow list and before the block list: the local host must be allowed like
    // any other address, but a block entry cannot shut it out of managing.
    if (kind == ALLOW_MANAGE && IsLocalHost(address))
        return true;
    return std::none_of(block->begin(), block->end(), matches);
}

// Takes the same decisions as the text form, from the parsed lists, so it sees a change only once
// ParseAccessLists has run.
bool QuorvisSettings::CanAccess(uint32_t address, int kind) const
{
    const ParsedList* allow = nullptr;
    const ParsedList* block = nullptr;
    if (kind == ALLOW_MANAGE)
    {
        allow = &m_ParsedManagerAllow;
        block = &m_ParsedManagerBlock;
    }
    else if (kind == ALLOW_CLIENT)
    {
        allow = &m_ParsedClientAllow;
        block = &m_ParsedClientBlock;
    }
    else
    {
        return false;
    }
    // The highest byte is the first number: 0x7F000001 becomes 127, 0, 0, 1.
    const long long bytes[kAddressParts] = {address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                                            address & 0xFF};
    if (!MatchesAny(*allow, bytes))
        return false;
    if (kind == ALLOW_MANAGE && address == kLocalHostAddress)
        return true;
    return !MatchesAny(*block, bytes);
}

bool QuorvisSettings::MatchesAny(const ParsedList& patterns, const long long address[4])
{
    // Only the numbers a pattern has are compared: "10.1" has two parts and matches 10.1.7.9. A
    // pattern of no parts, from "*", compares an empty range, which is equal, and so matches every
    // address.
    for (const ParsedPattern& pattern : patterns)
        if (std::equal(pattern.numbers, pattern.numbers + pattern.parts, address))
            return true;
    return false;
}

// Rebuilds all four parsed lists from their texts. Any new method that changes a list must call
// it, or the numeric CanAccess goes on deciding by the old entries.
void QuorvisSettings::ParseAccessLists()
{
    const std::pair<const AccessList*, ParsedList*> lists[] = {{&m_ClientAllow, &m_ParsedClientAllow},
                                                               {&m_ClientBlock, &m_ParsedClientBlock},
                                                               {&m_ManagerAllow, &m_ParsedManagerAllow},
                                                               {&m_ManagerBlock, &m_ParsedManagerBlock}};
    for (const auto& list : lists)
    {
        list.second->clear();
        for (const std::string& text : *list.first)
        {
            // An empty entry matches nothing.
            if (text.empty())
                continue;
            ParsedPattern pattern = {};
            pattern.parts = ReadDottedNumbers(text, pattern.numbers);
            list.second->push_back(pattern);
        }
    }
}

// All or nothing: one pattern that is not settable refuses the whole set and leaves the list as it
// was. An empty set for an ALLOW kind leaves the local host alone on the list. The opposite list
// is not touched.
bool QuorvisSettings::SetAccessList(const std::vector<std::string>& patterns, int kind)
{
    AccessList* list = MutableAccessList(kind);
    if (!list || !std::all_of(patterns.begin(), patterns.end(), IsSettableAddressPattern))
        return false;
    *list = patterns;
    // The local host may always manage and be a client; it is added only once.
    if ((kind == ALLOW_MANAGE || kind == ALLOW_CLIENT) &&
        std::find(list->begin(), list->end(), kLocalHost) == list->end())
        list->insert(list->begin(), kLocalHost);
    ParseAccessLists();
    return true;
}

bool QuorvisSettings::AddToAccessList(const std::string& pattern, int kind)
{
    AccessList* list = MutableAccessList(kind);
    if (!list || !IsSettableAddressPattern(pattern))
        return false;
    // A pattern already on the list counts as success and is not added twice.
    if (std::find(list->begin(), list->end(), pattern) != list->end())
        return true;
    list->push_back(pattern);
    if (kind == ALLOW_CLIENT)
        RemoveFromAccessList(pattern, BLOCK_CLIENT);
    else if (kind == ALLOW_MANAGE)
        RemoveFromAccessList(pattern, BLOCK_MANAGE);
    ParseAccessLists();
    return true;
}

void QuorvisSettings::RemoveFromAccessList(const std::string& pattern, int kind)
{
    AccessList* list = MutableAccessList(kind);
    if (!list)
        return;
    auto it = std::find(list->begin(), list->end(), pattern);
    if (it != list->end())
        list->erase(it);
    ParseAccessLists();
}

// Takes out the local host's entries too, so both forms of CanAccess refuse every address until an
// allow list is filled again.
void QuorvisSettings::ClearAccessLists()
{
    m_ClientAllow.clear();
    m_ClientBlock.clear();
    m_ManagerAllow.clear();
    m_ManagerBlock.clear();
    ParseAccessLists();
}

std::string QuorvisSettings::GetAccessListText(int kind) const
{
    const AccessList* list = GetAccessList(kind);
    return list ? Join(list->begin(), list->end(), std::string(kListTextSeparator)) : std::string();
}

std::string QuorvisSettings::GetAccessListsText() const
{
    return "Clients Allowed: " + GetAccessListText(ALLOW_CLIENT) + "\n" +
           "Managers Allowed: " + GetAccessListText(ALLOW_MANAGE) + "\n" +
           "Clients Blocked: " + GetAccessListText(BLOCK_CLIENT) + "\n" +
           "Managers Blocked: " + GetAccessListText(BLOCK_MANAGE) + "\n";
}

int QuorvisSettings::CompareAddressPattern(const std::string& pattern, const std::string& address)
{
    long long p[kAddressParts] = {};
    long long a[kAddressParts] = {};
    int n = std::min(ReadDottedNumbers(pattern, p), ReadDottedNumbers(address, a));
    for (int i = 0; i < n; ++i)
    {
        long long difference = p[i] - a[i];
        // Two numbers of opposite sign can differ by more than an int holds, so the difference is
        // clamped before the conversion.
        if (difference != 0)
            return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, difference)));
    }
    return 0;
}

// Checks the spelling only, and accepts a port as ":port" or "(port)". AddressPatternProblem is
// stricter, since a pattern can be well spelt and still hold something that is never compared.
bool QuorvisSettings::IsValidAddressPattern(const std::string& pattern)
{
    std::string address = pattern;
    std::string port;
    size_t colon = pattern.find(':');
    size_t paren = pattern.find('(');
    if (colon != std::string::npos)
    {
        address = pattern.substr(0, colon);
        port = pattern.substr(colon + 1);
        if (port.empty())
            return false;
    }
    else if (paren != std::string::npos)
    {
        if (pattern.back() != ')')
            return false;
        address = pattern.substr(0, paren);
        // The 2 stands for the two parentheses: "10.1(80)" has 8 characters with "(" at 4, which
        // leaves the 2 characters "80". The check for ")" above keeps the subtraction from going
        // below zero.
        port = pattern.substr(paren + 1, pattern.size() - paren - 2);
        if (port.empty())
            return false;
    }
    if (!port.empty() && (!AllDigits(port, QVVariableLimits::kMaxPortDigits) || std::stol(port) < kMinPort ||
                          std::stol(port) > kMaxPort))
        return false;
    int parts = 0;
    size_t start = 0;
    for (;;)
    {
        size_t dot = address.find('.', start);
        std::string part = address.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (++parts > kAddressParts)
            return false;
        // An empty part fails AllDigits, so an empty pattern, "10..1" and "10.1." are all refused.
        if (part != "*" && !(AllDigits(part, kMaxAddressPartDigits) && std::stoi(part) <= kMaxAddressPart))
            return false;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return true;
}

bool QuorvisSettings::IsSettableAddressPattern(const std::string& pattern)
{
    return AddressPatternProblem(pattern).empty();
}

// Returns the reason for people to read, or an empty text when the pattern may be set. The
// spelling is checked first, so a ":" or "(" found afterwards can only begin a port.
std::string QuorvisSettings::AddressPatternProblem(const std::string& pattern)
{
    if (!IsValidAddressPattern(pattern))
        return "An address pattern is up to four numbers from 0 to 255 or *, separated by dots.";
    // The gate sees a sender's address only: a port in a pattern would never be looked at.
    const size_t port = pattern.find_first_of(":(");
    if (port != std::string::npos)
        return "A port is never compared: the access lists match addresses only, so a pattern has no :port.";
    // "10.*.*" passes, while "10.*.3" is refused: it would match all of 10, not just the addresses
    // with a 3 there.
    const size_t wildcard = pattern.find('*');
    if (wildcard != std::string::npos && std::any_of(pattern.begin() + static_cast<std::ptrdiff_t>(wildcard),
                                                     pattern.end(), [](unsigned char c) { return std::isdigit(c); }))
        return "A number after a * is never compared: matching stops at the first *.";
    return std::string();
}

// Shows what is really compared, with "*" for each number not read: "10.1" becomes "10.1.*.*", and
// "10.*.3" becomes "10.*.*.*".
std::string QuorvisSettings::DescribeMatch(const std::string& pattern)
{
    long long numbers[kAddressParts] = {};
    const int parts = ReadDottedNumbers(pattern, numbers);
    if (parts == 0)
        return "every address";
    std::string text;
    for (int i = 0; i < kAddressParts; ++i)
        text += (i ? "." : "") + (i < parts ? std::to_string(numbers[i]) : std::string("*"));
    if (pattern.find_first_of(":(") != std::string::npos)
        text += " from any port";
    return text;
}

// Settable patterns are kept as written, and one whose only trouble is its port is read without
// it. For a number after a "*" the kind decides: a block entry is read as the wide pattern it
// amounted to, "10.*.3" as "10.*.*.*", but an allow entry is not read, since the same widening
// would admit all those addresses.
QuorvisSettings::StoredReading QuorvisSettings::ReadStoredPattern(const std::string& stored, int kind)
{
    if (!IsValidAddressPattern(stored))
        return {StoredReading::INVALID, std::string(), std::string()};
    if (IsSettableAddressPattern(stored))
        return {StoredReading::AS_WRITTEN, stored, std::string()};
    // The numbers read before the first "*" or port: all an older server compared.
    long long numbers[kAddressParts] = {};
    const int parts = ReadDottedNumbers(stored, numbers);
    const std::string address = stored.substr(0, stored.find_first_of(":("));
    if (IsSettableAddressPattern(address))
        return {StoredReading::READ_AS, address, "its port was never compared"};
    const std::string why = "a number after a * was never compared";
    if (kind != BLOCK_CLIENT && kind != BLOCK_MANAGE)
        return {StoredReading::NOT_READ, std::string(), why};
    std::string read;
    for (int i = 0; i < kAddressParts; ++i)
        read += (i ? "." : "") + (i < parts ? std::to_string(numbers[i]) : std::string("*"));
    return {StoredReading::READ_AS, read, why};
}

// Lower-case hexadecimal only: IsTeacherPassword compares character by character, so the same
// digest in capitals would not match.
bool QuorvisSettings::IsValidPasswordDigest(const std::string& digest)
{
    return digest.size() == QVProtocol::kPasswordDigestLength && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool QuorvisSettings::IsTeacherPassword(const std::string& digest) const
{
    // Without a password nothing matches, not even an empty digest. Equal lengths are also what
    // lets the loop index both texts.
    if (m_Password.empty() || digest.size() != m_Password.size())
        return false;
    // Differences are gathered over the whole length instead of stopping at the first, so the time
    // taken does not tell how many leading characters were right.
    unsigned char difference = 0;
    for (size_t i = 0; i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(digest[i] ^ m_Password[i]);
    return difference == 0;
}
