/*
 * Reads the two system sources afresh on each call and keeps no state. The machine number is the
 * id text run through a separate parser, which also accepts a text from elsewhere.
 */
#include "Platform/PlatformMachineIdentity.h"

#include <cctype>
#include <fstream>
#include <unistd.h>

namespace Platform {

namespace {

const char kMachineIdFile[] = "/etc/machine-id";
// The number takes the first 32 bits of the 128-bit id.
const size_t kMachineNumberDigits = 8;
// Longer than any host name Linux allows (64 bytes), with room for the terminator.
const size_t kHostNameBytes = 256;
const int kHexBase = 16;

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

} // namespace

std::string GetMachineIdText()
{
    std::ifstream file(kMachineIdFile);
    std::string id;
    std::getline(file, id);
    return id;
}

uint32_t MachineNumberFromIdText(const std::string& idText)
{
    if (idText.size() < kMachineNumberDigits)
        return 0;
    uint32_t number = 0;
    for (size_t i = 0; i < kMachineNumberDigits; ++i)
    {
        const int digit = HexDigitValue(idText[i]);
        if (digit < 0)
            return 0;
        // Each digit shifts the earlier ones up by four bits: "1a" gives 1 * 16 + 10 = 26. Eight
        // digits fill 32 bits exactly, so nothing overflows.
        number = number * kHexBase + static_cast<uint32_t>(digit);
    }
    return number;
}

uint32_t GetMachineNumber()
{
    return MachineNumberFromIdText(GetMachineIdText());
}

std::string GetComputerName()
{
    char name[kHostNameBytes] = {};
    // The size passed leaves out the last byte, which stays zero and ends the text.
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

} // namespace Platform
