/*
 * Formats the text of a failed check and keeps a count and a suppression mark for each distinct
 * text. The text is the key: two failures count as the same only if their strings are equal. The
 * repeat limit and the handler are held once for the process, while the counting functions work on
 * whichever map the caller passes.
 */
#include "Utils/ContractAssertions.h"
#include "Utils/AssertionFailure.h"
#include "Utils/DiagnosticOutput.h"
#include "Utils/MarovantDbcTest.h"

#include "Utils/AlertDialogs.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kAssertionLogTitle[] = "Assertion Log: ";
const char kAssertionLogSeparator[] = "\n--------------------------------------------\n";
const int kDefaultHandlerResult = 2;

int DefaultAssertionHandler()
{
    return kDefaultHandlerResult;
}

int g_RepeatLimit = kDefaultAssertionRepeatLimit;
AssertionHandler g_Handler = DefaultAssertionHandler;

} // namespace

void AssertionFailure::Format()
{
    std::string text = "Assertion ";
    text += m_Expression.c_str();
    text += " failed: \n";
    text += m_Message.c_str();
    text += " at \n";
    text += m_File.c_str();
    text += ":" + std::to_string(m_Line);
    if (!m_Note.IsEmpty())
    {
        text += " ";
        text += m_Note.c_str();
    }
    m_Text = AnsiString(text);
}

AssertionCounts& GetAssertionCounts()
{
    static AssertionCounts counts;
    return counts;
}

void SetAssertionRepeatLimit(int limit)
{
    g_RepeatLimit = limit;
}

int GetAssertionRepeatLimit()
{
    return g_RepeatLimit;
}

void SetAssertionHandler(AssertionHandler handler)
{
    g_Handler = handler;
}

AssertionHandler GetAssertionHandler()
{
    return g_Handler;
}

void RecordAssertion(AssertionCounts& counts, const std::string& text)
{
    // A new text starts at count 0 and becomes 1 here.
    counts[text].count++;
}

bool ShouldReportAssertion(AssertionCounts& counts, const std::string& text)
{
    // Recording comes first, so the comparison sees this failure too. With a limit of 5, the first
    // four failures of a text are reported and the fifth is not; they are still counted.
    RecordAssertion(counts, text);
    return g_RepeatLimit <= 0 || counts[text].count < g_RepeatLimit;
}

void SuppressAssertion(AssertionCounts& counts, const std::string& text)
{
    auto found = counts.find(text);
    // A text not yet recorded enters with count 1, so it also shows up in the log.
    if (found == counts.end())
        found = counts.emplace(text, AssertionCount{false, 1}).first;
    found->second.suppressed = true;
}

bool IsAssertionSuppressed(const AssertionCounts& counts, const std::string& text)
{
    // A lookup with find adds no entry for an unknown text, which indexing the map would do.
    auto found = counts.find(text);
    return found != counts.end() && found->second.suppressed;
}

// Forgets the suppressions along with the counts, so reporting starts afresh.
void ClearAssertionCounts(AssertionCounts& counts)
{
    counts.clear();
}

bool AskAssertion(const char* utf8Text)
{
    return ShowAssertionDialog(utf8Text);
}

void WriteAssertionLog(const AssertionCounts& counts)
{
    // The map yields its texts in ascending order. Counts a:3, b:3 and c:5 are therefore logged as
    // c, a, b.
    std::vector<std::pair<int, std::string>> entries;
    for (const auto& entry : counts)
        entries.emplace_back(entry.second.count, entry.first);
    // equal counts keep the order of their texts
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string report;
    for (const auto& entry : entries)
        report += std::to_string(entry.first) + ": " + entry.second + kAssertionLogSeparator;
    LogDiagnostic(nullptr, 0, WidenText(kAssertionLogTitle).c_str());
    LogDiagnostic(nullptr, 0, WidenText(report).c_str());
}

namespace MarovantDbcTest {

Animal::~Animal() = default;
Human::~Human() = default;
Pellimor::Pellimor() : m_Value(0)
{
}
Pellimor::~Pellimor() = default;

bool Pellimor::SetValue(int value)
{
    m_Value = value;
    return true;
}

} // namespace MarovantDbcTest
