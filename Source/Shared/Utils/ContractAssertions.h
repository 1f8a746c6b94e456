#pragma once

#include <map>
#include <string>

// Counting, suppressing and reporting failed contract checks.

struct AssertionCount
{
    bool suppressed = false;
    int count = 0;
};

// Failure text -> its count and suppression.
using AssertionCounts = std::map<std::string, AssertionCount>;

// The process's counts, made empty on first use.
AssertionCounts& GetAssertionCounts();

const int kDefaultAssertionRepeatLimit = 5;
// A text is reported while its count (this failure included) is below the limit; 0 or less: always.
void SetAssertionRepeatLimit(int limit);
int GetAssertionRepeatLimit();

using AssertionHandler = int (*)();
void SetAssertionHandler(AssertionHandler handler);
AssertionHandler GetAssertionHandler();

void RecordAssertion(AssertionCounts& counts, const std::string& text);
bool ShouldReportAssertion(AssertionCounts& counts, const std::string& text);
void SuppressAssertion(AssertionCounts& counts, const std::string& text);
bool IsAssertionSuppressed(const AssertionCounts& counts, const std::string& text);
void ClearAssertionCounts(AssertionCounts& counts);
// The alert "Assertion Failed"; true when the user chose "Suppress".
bool AskAssertion(const char* utf8Text);
// Logs "Assertion Log: " and then every text with its count, highest count first.
void WriteAssertionLog(const AssertionCounts& counts);
