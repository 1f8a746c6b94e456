#pragma once

// The names of the server's variables and run states, and the ranges of the
// variables' values, shared by the server, its managers and the control panel.

#include <cstddef>
#include <cstdint>
#include <string>

enum QVServerVariable
{
    VARIABLE_ALLOWED_CLIENTS = 4,
    VARIABLE_BLOCKED_CLIENTS = 5,
    VARIABLE_ALLOWED_MANAGERS = 6,
    VARIABLE_BLOCKED_MANAGERS = 7,
    VARIABLE_PORT = 8,
    VARIABLE_TIMEOUT = 9,
    VARIABLE_VERBOSITY = 10,
    VARIABLE_IDENTIFY_RECONNECTING_CLIENTS = 11,
    VARIABLE_TEACHER_PASSWORD = 12,
    // The table has 15 rows; this index means "no variable has the name".
    VARIABLE_NOT_FOUND = 15
};

// What the server takes for its variables. A port outside its range is refused;
// a time-out or a verbosity outside its range is brought to the nearest end.
namespace QVVariableLimits {
inline constexpr int kMinPort = 1;
inline constexpr int kMaxPort = 65535;
// The digits of kMaxPort: a longer port text is out of range whatever it says.
inline constexpr size_t kMaxPortDigits = 5;
inline constexpr int kMinTimeoutSeconds = 30;
inline constexpr int kMaxTimeoutSeconds = 600;
inline constexpr int kMinVerbosity = 0;
inline constexpr int kMaxVerbosity = 4;
// Between the patterns of an access list, and between the teacher password's
// current and new digests.
inline constexpr char kListSeparator[] = ",";
inline constexpr char kPasswordSeparator[] = ":";
} // namespace QVVariableLimits

// The server's run states, as the status reply and the state names carry them. An
// int32_t underneath: a reply may carry a number that names no state here.
enum QVServerRunState : int32_t
{
    SERVER_STOPPED = 0,
    SERVER_CONFIGURING = 1,
    SERVER_RUNNING = 2,
    // "No state has the name".
    SERVER_STATE_NOT_FOUND = 3
};

// The one table of the variables' names, by index; the reserved rows 0 to 3, 13 and
// 14 have none. In the header so that the test servers read the same names without
// the protocol library.
inline constexpr const char* kVariableNames[VARIABLE_NOT_FOUND] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "ALLOWED_CLIENTS",
    "BLOCKED_CLIENTS",
    "ALLOWED_MANAGERS",
    "BLOCKED_MANAGERS",
    "PORT",
    "TIMEOUT",
    "VERBOSITY",
    "IDENTIFY_RECONNECTING_CLIENTS",
    "TEACHER_PASSWORD",
    nullptr,
    nullptr,
};

// Exact, case-sensitive compare; VARIABLE_NOT_FOUND when no row has the name.
inline QVServerVariable VariableIndexFromName(const std::string& name)
{
    for (int i = 0; i < VARIABLE_NOT_FOUND; ++i)
        if (kVariableNames[i] && name == kVariableNames[i])
            return static_cast<QVServerVariable>(i);
    return VARIABLE_NOT_FOUND;
}

// The name of rows 4 to 12; the empty text for any other index.
inline std::string VariableName(int index)
{
    if (index < 0 || index >= VARIABLE_NOT_FOUND || !kVariableNames[index])
        return std::string();
    return kVariableNames[index];
}
// Why a value the server read out for the variable is not of the variable's type
// or range (a port of 1 to 65535, a verbosity of 0 to 4, a time-out above 0, the
// flag 0 or 1, access patterns); empty when it is, and for a name the table has not.
std::string VariableValueProblem(QVServerVariable variable, const std::string& value);
// "STOPPED", "CONFIGURING", "RUNNING"; the empty text for any other value.
std::string ServerStateName(QVServerRunState state);
// SERVER_STATE_NOT_FOUND when no state has the name.
QVServerRunState ServerStateFromName(const std::string& name);
