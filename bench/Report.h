#pragma once

// The benchmark's output: a figure per line, written as rows of a Markdown table
// (figure | value | target) under "## " headings, so that bench/run.sh can set
// the runs side by side. A figure's name holds its unit and never a "|".

#include <string>
#include <vector>

namespace Bench {

void PrintHeading(const std::string& title);
// target: what the figure should be, empty for a figure without one.
void PrintFigure(const std::string& name, const std::string& value, const std::string& target = std::string());
// A line of context, outside the table.
void PrintNote(const std::string& text);

// The value with that many decimals.
std::string Fixed(double value, int decimals);
// The value with its thousands set apart: 100,000.
std::string Grouped(long long value);
// The value of the sorted values below which the fraction of them lies; 0 for none.
double Percentile(std::vector<double> values, double fraction);

} // namespace Bench
