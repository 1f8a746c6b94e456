#pragma once

// The wire form of one datagram message: NUL-terminated strings, the tag first,
// an empty argument written as the one-byte string 0x7F, at most 4096 bytes.

#include <cstddef>
#include <string>
#include <vector>

// Packs the strings (tag first) into the buffer and returns the packed length.
// The length may exceed the datagram limit: a sender checks FitsInDatagram and
// refuses such a message, never cuts it.
long SerialiseMessage(std::vector<unsigned char>& buffer, const std::vector<std::string>& strings);
// The same for a tag and its arguments, into a caller's buffer of the capacity:
// the packed length is returned whatever it is, the bytes are written only when
// they fit. Nothing is allocated.
long PackMessage(unsigned char* buffer, size_t capacity, const std::string& tag,
                 const std::vector<std::string>& arguments);

// True when a packed message of this length may be sent as one datagram.
bool FitsInDatagram(long packedLength);

// The one-byte text 0x7F that stands for an empty argument.
std::string EmptyArgumentString();

// Appends the text's bytes and one NUL.
void AppendTextWithNul(std::vector<unsigned char>& buffer, const std::string& text);

// Reads one received datagram: the tag, then the arguments (0x7F read back as the
// empty text) up to the first empty string. Looks at no more than the datagram's
// first 4096 bytes and never beyond its length; a last string without its NUL
// ends at that limit. Returns the number of bytes taken, 0 for an empty datagram.
long ReadDatagramMessage(const unsigned char* bytes, size_t length, std::string& tag,
                         std::vector<std::string>& arguments);

// The protocol's reading of a number: the C library's 64-bit decimal conversion
// (leading white space and a sign allowed, digits up to the first other character,
// 0 without digits).
long long ProtocolNumber(const std::string& text);
// The same, narrowed to 32 bits.
int ProtocolInt(const std::string& text);
// A number from a peer read strictly, as the protocol writes numbers ("%d"): an
// optional "-" and decimal digits, nothing else, within [low, high]. Empty when the
// text is such a number (value then holds it, else it is untouched); otherwise why
// not, naming the field as what: the client count "2147483648" is out of range
// (0 to 100000), the code "OK?" is no number.
std::string ReadStrictNumber(const std::string& text, long long low, long long high, const std::string& what,
                             long long& value);

namespace QVProtocol {
// A flag as the protocol writes it: "1" for true, "0" for false. Inline: the test
// servers write it without the library.
inline const char* Flag(bool value)
{
    return value ? "1" : "0";
}
} // namespace QVProtocol
