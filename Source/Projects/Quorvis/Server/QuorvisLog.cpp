#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Protocol/QVLogLineForms.h"
#include "Utils/StdStringFunctions.h"

#include <cstdio>

namespace {
std::string TimePrefix(int serverTime)
{
    return "(" + StringFromInt(serverTime) + ")";
}

void Echo(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}
} // namespace

std::string Quorvis::NameAddresses(const std::vector<std::pair<uint32_t, uint64_t>>& counts)
{
    std::string text;
    for (const auto& [address, count] : counts)
        text += (text.empty() ? "" : ", ") + std::string(KNIPAddr(address, 0).GetAddressText()) + " (" +
                std::to_string(count) + ")";
    return text;
}

std::string Quorvis::TextPrefix() const
{
    return TimePrefix(GetServerTime()) + "  : ";
}

void Quorvis::LogLine(const std::string& text, const KNIPAddr& peer, int level)
{
    if (m_Settings.GetVerbosity() < level)
        return;
    // Texts may carry what peers sent: a control character must not forge a line.
    const std::string line =
        TimePrefix(GetServerTime()) + " : " + peer.GetText(true) + " : " + EscapeControlCharacters(text);
    m_Logger.Get()->WriteLine(line);
    if (m_EchoToConsole == 1)
        Echo(line);
    FlushLogOutsideBatch();
}

void Quorvis::LogText(const std::string& text, int level)
{
    WriteText(text, level, "", false);
}

void Quorvis::LogPeerText(const std::string& text, int level)
{
    WriteText(text, level, QVLogForm::kCommentLabel, true);
}

void Quorvis::WriteText(const std::string& text, int level, const char* label, bool prefixOnConsole)
{
    if (m_Settings.GetVerbosity() < level)
        return;
    const std::string prefix = TextPrefix() + label;
    const std::string safe = EscapeControlCharacters(text, true);
    // Empty pieces stay: between two line ends and after a final one.
    std::vector<std::string> pieces;
    Tokenize(safe, "\n", pieces, false);
    std::string console;
    for (const std::string& piece : pieces)
    {
        m_Logger.Get()->WriteLine(prefix + piece);
        if (prefixOnConsole)
            console += (console.empty() ? "" : "\n") + prefix + piece;
    }
    if (m_EchoToConsole == 1)
        Echo(prefixOnConsole ? console : safe);
    FlushLogOutsideBatch();
}

bool Quorvis::AdmitLogLine(QuorvisLogLimiter::Kind kind, const KNIPAddr& sender, int level)
{
    // A line the verbosity leaves out is not counted either.
    if (m_Settings.GetVerbosity() < level)
        return false;
    const QuorvisLogLimiter::Verdict verdict = m_LogLimiter.Admit(kind, sender, level, GetServerTime());
    if (verdict == QuorvisLogLimiter::TABLE_FULL)
    {
        // Newcomers are counted together from now on: say who crowds the table.
        LogText("More than " + std::to_string(QuorvisLogLimiter::kMaxCountedSenders) +
                    " senders of repeated lines in this minute: further senders are counted together; the busiest "
                    "addresses: " +
                    NameAddresses(m_LogLimiter.GetBusiestAddresses()),
                kLogEvent);
    }
    return verdict == QuorvisLogLimiter::WRITE;
}

void Quorvis::LogLineLimited(QuorvisLogLimiter::Kind kind, const std::string& text, const KNIPAddr& peer, int level)
{
    if (AdmitLogLine(kind, peer, level))
        LogLine(text, peer, level);
}

void Quorvis::WriteLogRepeats(bool force)
{
    unsigned long long beyondTable = 0;
    for (const QuorvisLogLimiter::Count& count : m_LogLimiter.TakeCounts(GetServerTime(), force, beyondTable))
        LogText(std::string(QuorvisLogLimiter::Describe(count.kind)) + ": " + std::to_string(count.lines) +
                    " more like this from " + std::to_string(count.senders) +
                    (count.senders == 1 ? " sender" : " senders") + " in the last minute (most from " +
                    (count.busiest.GetPort() != 0 ? std::string(count.busiest.GetText(true))
                                                  : std::string(count.busiest.GetAddressText()) + ", several ports") +
                    ")",
                count.level);
    if (beyondTable > 0)
        LogText(std::to_string(beyondTable) + " more lines from senders beyond the " +
                    std::to_string(QuorvisLogLimiter::kMaxCountedSenders) + " counted in the last minute",
                kLogEvent);
}
