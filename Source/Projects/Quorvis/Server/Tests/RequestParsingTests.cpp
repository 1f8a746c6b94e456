// The request parsers alone: arguments in, plain values out, rendered as one
// line of text per request so that a table shows every field at once.
#include "Projects/Quorvis/Server/QuorvisRequests.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerVariables.h"
#include "Utils/TextEncodings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// Together with the overload for texts below, this lets List render numbers and strings through
// one template. Both must be declared before List: int and std::string bring no lookup into this
// namespace when the template is instantiated.
std::string ToText(int number)
{
    return std::to_string(number);
}

std::string ToText(const std::string& text)
{
    return text;
}

// Joins the items with commas inside brackets. An empty item after a non-empty one still shows by
// its comma, so {"x", ""} renders as [x,] and a test can tell it from [x].
template <typename Item>
std::string List(const std::vector<Item>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + ToText(item);
    return "[" + text + "]";
}

// Ten fields with a bar between them, empty ones included, so a value read into the wrong field
// shifts the text and fails the comparison.
std::string Render(const SessionStart& s)
{
    return s.version + "|" + s.feature + "|" + s.uid + "|" + std::to_string(s.protocol) + "|" +
           std::to_string(s.clientNumber) + "|" + s.machineId + "|" + ToUTF8(s.computerName) + "|" +
           ToUTF8(s.userName) + "|" + std::to_string(s.clientId) + "|" + std::to_string(s.requiredServerProtocol);
}

// The fields are rendered for a refused request too, so the tables also fix what the parser leaves
// in them after a bad count.
std::string Render(const SendFilesRequest& r)
{
    return "to " + List(r.targets) + " value " + std::to_string(r.value) + " names " + List(r.names) + " answer " +
           std::to_string(r.answerToRequest) + (r.wellFormed ? " ok" : " refused");
}

std::string Render(const RequestFilesRequest& r)
{
    // A request that names no holders is told apart from a malformed one: it is ignored, not
    // refused.
    if (!r.present)
        return "ignored";
    return "from " + List(r.holders) + " value " + std::to_string(r.value) + (r.wellFormed ? " ok" : " refused");
}

std::string Render(const VariableSetting& v)
{
    return std::to_string(v.variable) + " number " + std::to_string(v.number) + " patterns " + List(v.patterns) +
           " password " + List(v.passwordPieces) + (v.firstPassword ? " first" : "");
}

struct Case
{
    // The arguments without the message's tag, as the parsers take them.
    Strings arguments;
    std::string expected;
};

TEST(RequestParsingTest, SessionStartTakesDefaultsForMissingFieldsAndKeepsTextsAsTheServerDoes)
{
    const std::string longUid(300, 'u');
    // A missing protocol reads as 1000, while one that is present but no number ("many") reads as
    // 0. NOID stands for no id and is kept as an empty text, both as uid and as machine id.
    const std::vector<Case> cases = {
        {{"7.2", "Feat", "UID-A", "5000", "42", "M-1", "Computer", "Ann", "7", "5000"},
         "7.2|Feat|UID-A|5000|42|M-1|Computer|Ann|7|5000"},
        {{}, "7.1|Marovant||1000|0||||0|0"},
        {{"7.2", "Feat", "NOID", "5000", "1", "NOID"}, "7.2|Feat||5000|1||||0|0"},
        // Over-long texts are cut; bad UTF-8 is replaced; numbers that are no numbers read as 0.
        {{"7.2", "Feat", longUid, "many", "1", "M", "Comp\xff"},
         "7.2|Feat|" + std::string(255, 'u') + "|0|1|M|Comp\xef\xbf\xbd||0|0"},
    };
    for (const Case& c : cases)
    {
        // Cut short because one expected line holds a uid of 255 characters.
        SCOPED_TRACE(c.expected.substr(0, 40));
        EXPECT_EQ(Render(ParseSessionStart(c.arguments)), c.expected);
    }
}

TEST(RequestParsingTest, SendFilesChecksItsCountsAgainstWhatArrived)
{
    // The order is target count, targets, value, name count, names, answer. In the first row 2
    // covers the targets 3 and 4, then come value 7, one name and answer 1. A count larger than
    // what arrived is accepted while it is plausible: the second row announces two names, brings
    // one, and the other is empty.
    const std::vector<Case> cases = {
        {{"2", "3", "4", "7", "1", "a.mus", "1"}, "to [3,4] value 7 names [a.mus] answer 1 ok"},
        {{"1", "3", "0", "2", "x"}, "to [3] value 0 names [x,] answer 0 ok"},
        {{"1", "3", "0", "1", "b\xc3("}, "to [3] value 0 names [b\xef\xbf\xbd(] answer 0 ok"},
        // Counts below zero or beyond a datagram, and arguments left over, are refused.
        {{"-1", "3"}, "to [] value 3 names [] answer 0 refused"},
        {{"99999", "3"}, "to [] value 3 names [] answer 0 refused"},
        {{"1", "3", "0", "99999", "x"}, "to [3] value 0 names [] answer 0 refused"},
        {{"1", "3", "0", "1", "x", "1", "extra"}, "to [3] value 0 names [x] answer 1 refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Render(ParseSendFiles(c.arguments)), c.expected);
    }
}

TEST(RequestParsingTest, RequestFilesTakesThePositiveHoldersTheCountCovers)
{
    // The count covers slots, not valid holders: in the fourth row 3 covers 5, -1 and 0, of which
    // 5 is kept, and the 9 after them is the value. Slots that did not arrive are left out.
    const std::vector<Case> cases = {
        {{}, "ignored"},
        {{"0", "5"}, "ignored"},
        {{"-2", "5"}, "ignored"},
        {{"3", "5", "-1", "0", "9"}, "from [5] value 9 ok"},
        {{"3", "5"}, "from [5] value 0 ok"},
        {{"99999", "5"}, "from [] value 0 refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Render(ParseRequestFiles(c.arguments)), c.expected);
    }
}

TEST(RequestParsingTest, VariableValuesAreReadForTheirVariableAndBroughtIntoRange)
{
    const std::string none = " patterns [] password []";
    // TIMEOUT is held within 30 to 600 and VERBOSITY within 0 to 4. Empty parts between commas or
    // colons are dropped. Exactly one leading colon marks a first password; two do not. An unknown
    // name still parses, with VARIABLE_NOT_FOUND as its variable.
    const std::vector<Case> cases = {
        {{"TIMEOUT", "5"}, "9 number 30" + none},
        {{"TIMEOUT", "99999"}, "9 number 600" + none},
        {{"VERBOSITY", "-3"}, "10 number 0" + none},
        {{"VERBOSITY", "7"}, "10 number 4" + none},
        // A port is checked by the server: it stays as given.
        {{"PORT", "70000"}, "8 number 70000" + none},
        {{"ALLOWED_CLIENTS", ",127.0.0.*,,10.*"}, "4 number 0 patterns [127.0.0.*,10.*] password []"},
        {{"TEACHER_PASSWORD", "old:new"}, "12 number 0 patterns [] password [old,new]"},
        {{"TEACHER_PASSWORD", "old::new"}, "12 number 0 patterns [] password [old,new]"},
        {{"TEACHER_PASSWORD", ":new"}, "12 number 0 patterns [] password [new] first"},
        {{"TEACHER_PASSWORD", "::new"}, "12 number 0 patterns [] password [new]"},
        {{"TEACHER_PASSWORD", "a:b:c"}, "12 number 0 patterns [] password [a,b,c]"},
        {{"NOPE", "1"}, std::to_string(VARIABLE_NOT_FOUND) + " number 1" + none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments[0] + "=" + c.arguments[1]);
        VariableSetting setting;
        ASSERT_TRUE(ParseVariableSetting(c.arguments, setting));
        EXPECT_EQ(Render(setting), c.expected);
    }
    VariableSetting setting;
    // A name without a value is the case that fails to parse, unlike an unknown name, which is
    // reported through the setting.
    EXPECT_FALSE(ParseVariableSetting({"TIMEOUT"}, setting));
}

} // namespace
