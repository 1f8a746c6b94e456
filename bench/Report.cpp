/*
 * Prints benchmark figures as Markdown table rows on standard output and formats the numbers that
 * go in them; each print flushes, so finished lines show even when output is piped.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>

namespace Bench {

void PrintHeading(const std::string& title)
{
    std::printf("\n## %s\n\n| figure | value | target |\n|---|---|---|\n", title.c_str());
    std::fflush(stdout);
}

void PrintFigure(const std::string& name, const std::string& value, const std::string& target)
{
    std::printf("| %s | %s | %s |\n", name.c_str(), value.c_str(), target.c_str());
    std::fflush(stdout);
}

void PrintNote(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::string Grouped(long long value)
{
    std::string digits = std::to_string(value);
    const int first = value < 0 ? 1 : 0;
    // Works from the right so that earlier commas don't shift later positions; stopping above
    // first keeps -123456 as -123,456, not -,123,456.
    for (int at = static_cast<int>(digits.size()) - 3; at > first; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Four values at 0.5 give index 2; a fraction of 1 would land past the end, hence the clamp
    // below.
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size()));
    return values[std::min(values.size() - 1, index)];
}

} // namespace Bench
