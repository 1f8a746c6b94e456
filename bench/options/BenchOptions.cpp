/*
 * Walks a benchmark's command line once, left to right, handing each option's value to the
 * callback of its row. The value readers at the end suit those callbacks: they parse the whole
 * text, check its range and throw std::invalid_argument with the reason. The walk puts the
 * option's name before that reason, and its outer handler prints it with the usage and exits.
 * Callbacks run as their options are met, so a later refusal comes after earlier options have been
 * applied.
 */
#include "BenchOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace Bench {

namespace {

const char kHelp[] = "--help";
const char kNone[] = "none";
const int kExitRefused = 1;

std::string Usage(const char* program, const std::vector<Option>& rows, const std::string* operand,
                  const char* operandName)
{
    std::string usage = std::string("usage: ") + program + (rows.empty() ? "" : " [options]") +
                        (operand ? std::string(" ") + operandName : std::string()) + "\n";
    for (const Option& row : rows)
    {
        const std::string form = std::string(row.name) + (row.value ? std::string(" ") + row.value : std::string());
        // Help starts 26 characters after the indent: an 11-character form gets 15 spaces, one of
        // 26 or more a single space.
        usage += "  " + form + std::string(form.size() < 26 ? 26 - form.size() : 1, ' ') + row.help + "\n";
    }
    return usage;
}

// The whole text as a number of that type, or why not.
template <typename Number>
Number Parse(const std::string& text, const char* what)
{
    Number number{};
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, number);
    // from_chars stops without an error at the first character that doesn't fit: "12x" reads as
    // 12, and only the end check refuses it.
    if (text.empty() || read.ec != std::errc() || read.ptr != end)
        throw std::invalid_argument("\"" + text + "\" is not " + what);
    return number;
}

// The number as the usage writes it: "2.5", "60", "100000".
std::string Text(double number)
{
    char text[32];
    // Ten significant digits print a 32-bit int in full, without an exponent.
    std::snprintf(text, sizeof(text), "%.10g", number);
    return text;
}

template <typename Number>
Number InRange(Number number, Number least, Number most)
{
    // Written so that a NaN is refused too.
    if (!(number >= least && number <= most))
        throw std::invalid_argument(Text(number) + " is not from " + Text(least) + " to " + Text(most));
    return number;
}

} // namespace

void ReadCommandLine(const char* program, int argc, char** argv, const std::vector<Option>& rows, std::string* operand,
                     const char* operandName)
{
    try
    {
        bool operandTaken = false;
        for (int i = 1; i < argc; ++i)
        {
            const std::string argument = argv[i];
            if (argument == kHelp)
            {
                std::fputs(Usage(program, rows, operand, operandName).c_str(), stdout);
                std::exit(0);
            }
            const auto row =
                std::find_if(rows.begin(), rows.end(), [&](const Option& r) { return argument == r.name; });
            if (row == rows.end())
            {
                // A leading dash is refused even where an operand is expected, so a mistyped
                // option isn't taken for the program.
                if (argument.rfind("-", 0) == 0 || !operand)
                    throw std::invalid_argument("unknown argument " + argument);
                if (operandTaken)
                    throw std::invalid_argument(std::string("a second ") + operandName + " program: " + argument);
                *operand = argument;
                operandTaken = true;
                continue;
            }
            if (row->value && i + 1 >= argc)
                throw std::invalid_argument(argument + " needs " + row->value);
            // Advancing i here keeps the value from being read as an argument itself, so it may
            // begin with a dash.
            const std::string value = row->value ? argv[++i] : "";
            try
            {
                row->apply(value);
            }
            catch (const std::invalid_argument& e)
            {
                throw std::invalid_argument(argument + ": " + e.what());
            }
        }
        // Checked only after the loop, since the operand may stand before, between or after the
        // options.
        if (operand && !operandTaken)
            throw std::invalid_argument(std::string("no ") + operandName + " program given");
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf(stderr, "%s: %s\n%s", program, e.what(), Usage(program, rows, operand, operandName).c_str());
        std::exit(kExitRefused);
    }
}

int WholeNumber(const std::string& text, int least, int most)
{
    return InRange(Parse<int>(text, "a whole number"), least, most);
}

std::vector<int> WholeNumbers(const std::string& text, int least, int most)
{
    std::vector<int> numbers;
    if (text == kNone)
        return numbers;
    for (size_t start = 0;;)
    {
        const size_t comma = text.find(',', start);
        // For the last number comma is npos, and substr cuts the oversized count at the text's
        // end. "1," leaves an empty last piece, which Parse refuses.
        numbers.push_back(WholeNumber(text.substr(start, comma - start), least, most));
        if (comma == std::string::npos)
            return numbers;
        start = comma + 1;
    }
}

double Seconds(const std::string& text, double least, double most)
{
    return InRange(Parse<double>(text, "a number of seconds"), least, most);
}

} // namespace Bench
