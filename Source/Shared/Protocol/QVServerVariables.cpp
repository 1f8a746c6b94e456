#include "Protocol/QVServerVariables.h"

namespace {

const char* const kStateNames[SERVER_STATE_NOT_FOUND] = {"STOPPED", "CONFIGURING", "RUNNING"};

} // namespace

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
