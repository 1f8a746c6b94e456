#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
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
    WriteText(text, level, false);
}

void Quorvis::LogPeerText(const std::string& text, int level)
{
    WriteText(text, level, true);
}

void Quorvis::WriteText(const std::string& text, int level, bool prefixOnConsole)
{
    if (m_Settings.GetVerbosity() < level)
        return;
    const std::string prefix = TimePrefix(GetServerTime()) + "  : ";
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

bool Quorvis::AdmitLogLine(QuorvisLogLimiter::Kind kind, const KNIPAddr& sender, const std::string& text, int level)
{
    // A line the verbosity leaves out is not counted either.
    return m_Settings.GetVerbosity() >= level && m_LogLimiter.Admit(kind, sender, text, level, GetServerTime());
}

void Quorvis::LogLineLimited(QuorvisLogLimiter::Kind kind, const std::string& text, const KNIPAddr& peer, int level)
{
    if (AdmitLogLine(kind, peer, text, level))
        LogLine(text, peer, level);
}

void Quorvis::WriteLogRepeats(bool force)
{
    unsigned uncounted = 0;
    for (const QuorvisLogLimiter::Repeat& repeat : m_LogLimiter.TakeRepeats(GetServerTime(), force, uncounted))
        LogLine(repeat.text + " (" + std::to_string(repeat.count) + " more like this in the last minute)",
                repeat.sender, repeat.level);
    if (uncounted > 0)
        LogText(std::to_string(uncounted) + " more lines from other senders in the last minute", kLogEvent);
}
