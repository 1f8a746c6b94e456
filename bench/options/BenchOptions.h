#pragma once

// The one reader of the benchmark programs' command lines. A program lists its options
// as rows (the name, what follows it, a line of help, what it sets); ReadCommandLine
// applies the command line through them before anything is measured. Numbers are read
// whole and within their option's range, in the C locale; an unknown option, a
// missing or unreadable value, a second program or a missing one ends the program
// with 1, the reason and the usage on standard error; --help prints the usage and
// ends it with 0.

#include <functional>
#include <string>
#include <vector>

namespace Bench {

// One option: "--name", or "--name VALUE" when value names what follows it.
struct Option
{
    const char* name;
    // What follows the name in the usage ("N,N,...|none"); null for a switch.
    const char* value;
    const char* help;
    // Takes the value (empty for a switch); throws std::invalid_argument with the
    // reason when it cannot be read.
    std::function<void(const std::string&)> apply;
};

// Applies argv[1] on through the rows. operand, when not null, takes the one
// argument that is no option (the Quorvis program the benchmark runs), which is
// then required; operandName names it in the usage. Returns only when every
// argument was taken.
void ReadCommandLine(const char* program, int argc, char** argv, const std::vector<Option>& rows,
                     std::string* operand = nullptr, const char* operandName = "QUORVIS");

// The most seconds an option takes: no run of a benchmark lasts a day.
constexpr double kMostSeconds = 24 * 60 * 60;

// The value readers of the rows: each throws std::invalid_argument with the reason.
// A whole number from least to most.
int WholeNumber(const std::string& text, int least, int most);
// Whole numbers "N,N,..." each from least to most; "none" for none.
std::vector<int> WholeNumbers(const std::string& text, int least, int most);
// Seconds from least to most, with a point for a fraction ("2.5").
double Seconds(const std::string& text, double least, double most);

} // namespace Bench
