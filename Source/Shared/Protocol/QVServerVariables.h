#pragma once

// The names of the server's variables and run states, shared by the server and
// its managers.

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

enum QVServerState
{
    SERVER_STOPPED = 0,
    SERVER_CONFIGURING = 1,
    SERVER_RUNNING = 2,
    // "No state has the name".
    SERVER_STATE_NOT_FOUND = 3
};

// Exact, case-sensitive compare; VARIABLE_NOT_FOUND when no row has the name.
int VariableIndexFromName(const std::string& name);
// The name of rows 4 to 12; the empty text for any other index.
std::string VariableName(int index);
// "STOPPED", "CONFIGURING", "RUNNING"; the empty text for any other index.
std::string ServerStateName(int state);
// SERVER_STATE_NOT_FOUND when no state has the name.
int ServerStateFromName(const std::string& name);
