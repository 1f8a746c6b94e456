#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// The identity a client reports for this computer: the system's machine id
// (/etc/machine-id) and the host name. Both are read on every call; an
// unreadable source gives the empty text (or 0 for the number).

// The first line of the machine-id file, empty when it cannot be read.
std::string GetMachineIdText();

// This computer's 32-bit machine number: the machine id's first 8 hex digits.
// 0 when the id cannot be read or does not start with 8 hex digits.
uint32_t GetMachineNumber();

// The number that an id text starts with (its first 8 hex digits, either case);
// 0 when fewer than 8 hex digits lead the text.
uint32_t MachineNumberFromIdText(const std::string& idText);

// The host name (gethostname), empty when the system reports none.
std::string GetComputerName();

} // namespace Platform
