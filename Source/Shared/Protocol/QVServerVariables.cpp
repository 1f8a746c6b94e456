#include "Protocol/QVServerVariables.h"

#include "Protocol/QuorvisSettings.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/StdStringFunctions.h"

#include <climits>
#include <vector>

namespace {

const char* const kStateNames[SERVER_STATE_NOT_FOUND] = {"STOPPED", "CONFIGURING", "RUNNING"};

// What a variable's value may be when the server reads it out.
enum ValueKind
{
    VALUE_NUMBER, // decimal, within [low, high]
    VALUE_LIST,   // access patterns separated by ","
    VALUE_DIGEST, // 32 lower-case hex characters
};

struct ValueType
{
    QVServerVariable variable;
    ValueKind kind;
    long long low;
    long long high;
};

// A time-out the server keeps may be any positive number (one stored by hand is
// taken as it is); the other numbers have the ranges the server sets them in.
const ValueType kValueTypes[] = {
    {VARIABLE_ALLOWED_CLIENTS, VALUE_LIST, 0, 0},
    {VARIABLE_BLOCKED_CLIENTS, VALUE_LIST, 0, 0},
    {VARIABLE_ALLOWED_MANAGERS, VALUE_LIST, 0, 0},
    {VARIABLE_BLOCKED_MANAGERS, VALUE_LIST, 0, 0},
    {VARIABLE_PORT, VALUE_NUMBER, QVVariableLimits::kMinPort, QVVariableLimits::kMaxPort},
    {VARIABLE_TIMEOUT, VALUE_NUMBER, 1, INT32_MAX},
    {VARIABLE_VERBOSITY, VALUE_NUMBER, QVVariableLimits::kMinVerbosity, QVVariableLimits::kMaxVerbosity},
    {VARIABLE_IDENTIFY_RECONNECTING_CLIENTS, VALUE_NUMBER, 0, 1},
    {VARIABLE_TEACHER_PASSWORD, VALUE_DIGEST, 0, 0},
};

} // namespace

std::string VariableValueProblem(QVServerVariable variable, const std::string& value)
{
    const std::string name = "The server's " + VariableName(variable);
    for (const ValueType& type : kValueTypes)
    {
        if (type.variable != variable)
            continue;
        long long number = 0;
        switch (type.kind)
        {
            case VALUE_NUMBER: return ReadStrictNumber(value, type.low, type.high, name, number);
            case VALUE_DIGEST:
                return QuorvisSettings::IsValidPasswordDigest(value) ? std::string() : name + " is no digest";
            case VALUE_LIST:
            {
                std::vector<std::string> patterns;
                Tokenize(value, QVVariableLimits::kListSeparator, patterns, true);
                for (const std::string& pattern : patterns)
                    if (!QuorvisSettings::IsValidAddressPattern(pattern))
                        return name + " holds \"" + pattern + "\", which is no address pattern";
                return std::string();
            }
        }
    }
    return std::string();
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
