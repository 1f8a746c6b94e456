#include "Protocol/QVServerVariables.h"

namespace {

// Rows 0 to 3 and 13 to 14 are reserved and match no name.
const char* const kVariableNames[VARIABLE_NOT_FOUND] = {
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

const char* const kStateNames[SERVER_STATE_NOT_FOUND] = {"STOPPED", "CONFIGURING", "RUNNING"};

} // namespace

int VariableIndexFromName(const std::string& name)
{
    for (int i = 0; i < VARIABLE_NOT_FOUND; ++i)
        if (kVariableNames[i] && name == kVariableNames[i])
            return i;
    return VARIABLE_NOT_FOUND;
}

std::string VariableName(int index)
{
    if (index < 0 || index >= VARIABLE_NOT_FOUND || !kVariableNames[index])
        return std::string();
    return kVariableNames[index];
}

std::string ServerStateName(QVServerRunState state)
{
    if (state < 0 || state >= SERVER_STATE_NOT_FOUND)
        return std::string();
    return kStateNames[state];
}

QVServerRunState ServerStateFromName(const std::string& name)
{
    for (int i = 0; i < SERVER_STATE_NOT_FOUND; ++i)
        if (name == kStateNames[i])
            return static_cast<QVServerRunState>(i);
    return SERVER_STATE_NOT_FOUND;
}
