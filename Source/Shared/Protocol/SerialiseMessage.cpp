/*
 * Turns lists of strings into the bytes of one datagram and back, and reads decimal numbers from
 * message text. Both packers first add up PackedLength and then write with PackString, so these
 * two must agree on every string's size or the write would overrun or leave a gap.
 * ReadDatagramMessage reverses the packing and treats the first empty string as the end of the
 * arguments.
 */
#include "Protocol/SerialiseMessage.h"

#include "Protocol/QVMessageTags.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
size_t PackedLength(const std::string& text)
{
    // The marker byte and its NUL make 2 bytes for an empty text; "abc" takes 4.
    return (text.empty() ? 1 : text.size()) + 1;
}

// Writes one string at the position and returns the position after its NUL.
size_t PackString(unsigned char* buffer, size_t pos, const std::string& text)
{
    if (text.empty())
    {
        // A bare NUL here would read as the end of the list and hide the arguments after it.
        buffer[pos++] = QVProtocol::kEmptyArgumentByte;
    }
    else
    {
        std::memcpy(buffer + pos, text.data(), text.size());
        pos += text.size();
    }
    buffer[pos++] = 0;
    return pos;
}
} // namespace

long SerialiseMessage(std::vector<unsigned char>& buffer, const std::vector<std::string>& strings)
{
    size_t total = 0;
    for (const std::string& text : strings)
        total += PackedLength(text);
    buffer.assign(total, 0);
    size_t pos = 0;
    for (const std::string& text : strings)
        pos = PackString(buffer.data(), pos, text);
    return static_cast<long>(total);
}

long PackMessage(unsigned char* buffer, size_t capacity, const std::string& tag,
                 const std::vector<std::string>& arguments)
{
    size_t total = PackedLength(tag);
    for (const std::string& text : arguments)
        total += PackedLength(text);
    if (total <= capacity)
    {
        size_t pos = PackString(buffer, 0, tag);
        for (const std::string& text : arguments)
            pos = PackString(buffer, pos, text);
    }
    return static_cast<long>(total);
}

bool FitsInDatagram(long packedLength)
{
    return packedLength > 0 && packedLength <= QVProtocol::kMaxDatagramBytes;
}

std::string EmptyArgumentString()
{
    return std::string(1, static_cast<char>(QVProtocol::kEmptyArgumentByte));
}

void AppendTextWithNul(std::vector<unsigned char>& buffer, const std::string& text)
{
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.push_back(0);
}

long ReadDatagramMessage(const unsigned char* bytes, size_t length, std::string& tag,
                         std::vector<std::string>& arguments)
{
    if (!bytes || length == 0)
        return 0;
    const size_t limit = std::min(length, static_cast<size_t>(QVProtocol::kMaxDatagramBytes));
    // The end of the string at the position: its NUL, or the limit.
    auto endAt = [&](size_t pos) {
        const void* nul = std::memchr(bytes + pos, 0, limit - pos);
        return nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes) : limit;
    };
    const char* text = reinterpret_cast<const char*>(bytes);
    size_t end = endAt(0);
    tag.assign(text, end);
    // The strings already there are written over, so that a message read again and
    // again into the same object allocates nothing once it has grown.
    size_t count = 0;
    // Without a closing NUL this lands one past the limit: for the 3 bytes "abc", end is 3 and pos
    // 4, the loop is skipped and the final min returns 3.
    size_t pos = end + 1;
    while (pos < limit)
    {
        end = endAt(pos);
        // The NUL of the ending empty string is not counted as taken.
        if (end == pos)
            break;
        const bool emptyArgument = end - pos == 1 && bytes[pos] == QVProtocol::kEmptyArgumentByte;
        const size_t size = emptyArgument ? 0 : end - pos;
        if (count < arguments.size())
            arguments[count].assign(text + pos, size);
        else
            arguments.emplace_back(text + pos, size);
        ++count;
        pos = end + 1;
    }
    // Drops strings left over from an earlier, longer message.
    arguments.resize(count);
    return static_cast<long>(std::min(pos, limit));
}

long long ProtocolNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

int ProtocolInt(const std::string& text)
{
    return static_cast<int>(ProtocolNumber(text));
}

std::string ReadStrictNumber(const std::string& text, long long low, long long high, const std::string& what,
                             long long& value)
{
    // The characters are checked before converting because strtoll would accept white space, "+"
    // and trailing text. A lone "-" has size 1, equal to digits, and is refused like the empty
    // text.
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return what + " \"" + text + "\" is no number";
    // strtoll sets errno only on failure, so an old ERANGE would refuse a good number. The range
    // check alone is not enough: an overflowing text converts to the largest 64-bit value, which a
    // wide range could include.
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || number < low || number > high)
        return what + " \"" + text + "\" is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    value = number;
    return std::string();
}
