/*
 * Writes the server's log lines, each with the server time in front, and repeats them on the
 * console when that is switched on. Text passes the verbosity check, has its control characters
 * escaped and goes to the logger. Lines that outsiders can cause in great number first ask
 * m_LogLimiter: repeated lines are admitted one by one, while the lines of a file send are
 * admitted or counted together, by one decision at its start. What was only counted is written as
 * sums by WriteLogRepeats.
 */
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

// Written by length, so a null byte in the text does not cut it short.
void Echo(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}
} // namespace

// Gives a list such as "A (12), B (3)", in the order of counts. The port is left out, as the
// counts are per address.
std::string Quorvis::NameAddresses(const std::vector<std::pair<uint32_t, uint64_t>>& counts)
{
    std::string text;
    for (const auto& [address, count] : counts)
        text += (text.empty() ? "" : ", ") + std::string(KNIPAddr(address, 0).GetAddressText()) + " (" +
                std::to_string(count) + ")";
    return text;
}

// Port 0 is the limiter's mark for an address whose lines came from more than one port.
std::string Quorvis::SenderName(const KNIPAddr& sender)
{
    return sender.GetPort() != 0 ? std::string(sender.GetText(true))
                                 : std::string(sender.GetAddressText()) + ", several ports";
}

// At server time 75 this gives "(75)  : ", with nothing between the time and the colon, where
// LogLine puts the peer after it.
std::string Quorvis::TextPrefix() const
{
    return TimePrefix(GetServerTime()) + "  : ";
}

// Gives the bytes the line takes in the log, line end included, or 0 when the verbosity leaves it
// out. LogSendLine charges this number to the sender.
size_t Quorvis::LogLine(const std::string& text, const KNIPAddr& peer, int level)
{
    if (m_Settings.GetVerbosity() < level)
        return 0;
    // Texts may carry what peers sent: a control character must not forge a line.
    const std::string line =
        TimePrefix(GetServerTime()) + " : " + peer.GetText(true) + " : " + EscapeControlCharacters(text);
    m_Logger.Get()->WriteLine(line);
    if (m_EchoToConsole == 1)
        Echo(line);
    FlushLogOutsideBatch();
    return line.size() + 1;
}

size_t Quorvis::LogText(const std::string& text, int level)
{
    return WriteText(text, level, "", false);
}

// The label stands before every line of the text, on the console too, so no line of a longer text
// appears without it.
void Quorvis::LogPeerText(const std::string& text, int level)
{
    WriteText(text, level, QVLogForm::kCommentLabel, true);
}

// Writes each line of the text as a log line of its own. At time 75 and without a label, "a" and
// "b" on two lines become "(75)  : a" and "(75)  : b", and the result is 20: twice 8 for the
// prefix, 1 for the letter and 1 for the line end.
size_t Quorvis::WriteText(const std::string& text, int level, const char* label, bool prefixOnConsole)
{
    if (m_Settings.GetVerbosity() < level)
        return 0;
    const std::string prefix = TextPrefix() + label;
    // Line ends are kept here because the text is split at them next; the prefix then marks every
    // piece, so a line end in the text cannot start a line without one.
    const std::string safe = EscapeControlCharacters(text, true);
    // Empty pieces stay: between two line ends and after a final one.
    std::vector<std::string> pieces;
    Tokenize(safe, "\n", pieces, false);
    std::string console;
    size_t bytes = 0;
    for (const std::string& piece : pieces)
    {
        m_Logger.Get()->WriteLine(prefix + piece);
        bytes += prefix.size() + piece.size() + 1;
        // The prefix is never empty, so console is empty only before the first piece, and an empty
        // piece still gets its own line.
        if (prefixOnConsole)
            console += (console.empty() ? "" : "\n") + prefix + piece;
    }
    if (m_EchoToConsole == 1)
        Echo(prefixOnConsole ? console : safe);
    FlushLogOutsideBatch();
    return bytes;
}

// Decides once for the whole send. The answer stays in the result, so a send is not half written
// when its sender's share runs out midway.
QuorvisSendLog Quorvis::OpenSendLog(const KNIPAddr& sender)
{
    return QuorvisSendLog{sender, m_LogLimiter.AdmitPush(sender, GetServerTime())};
}

// Without a send the line is an ordinary one and nobody is charged. A written send may take its
// sender's share below zero: with 100 bytes left, three lines of 80 leave -140, and later sends
// are only counted until the share has refilled above 0.
void Quorvis::LogSendLine(const QuorvisSendLog* send, const std::string& text, const KNIPAddr& peer, int level)
{
    if (!send || send->written)
    {
        const size_t bytes = LogLine(text, peer, level);
        if (send)
            m_LogLimiter.ChargePushLine(send->sender, bytes, GetServerTime());
    }
    else if (IsLogged(level))
    {
        // Lines the verbosity would leave out anyway do not enter the count.
        m_LogLimiter.CountPushLine(send->sender, GetServerTime());
    }
}

// As LogSendLine, for text without a peer. All lines of a written text are charged, but a text
// held back counts as one line, however many it has.
void Quorvis::LogSendText(const QuorvisSendLog* send, const std::string& text, int level)
{
    if (!send || send->written)
    {
        const size_t bytes = LogText(text, level);
        if (send)
            m_LogLimiter.ChargePushLine(send->sender, bytes, GetServerTime());
    }
    else if (IsLogged(level))
    {
        m_LogLimiter.CountPushLine(send->sender, GetServerTime());
    }
}

bool Quorvis::AdmitLogLine(QuorvisLogLimiter::Kind kind, const KNIPAddr& sender, int level)
{
    // A line the verbosity leaves out is not counted either.
    if (m_Settings.GetVerbosity() < level)
        return false;
    // A client's lines are counted apart from strangers': no forged sender takes their place.
    const QuorvisLogLimiter::Sender from =
        m_Clients.FindByAddress(sender) ? QuorvisLogLimiter::CLIENT : QuorvisLogLimiter::STRANGER;
    // Asking is what counts the line, so this must be asked once for each line. TABLE_FULL comes
    // only for the first line beyond a full table in a minute, which keeps the notices below to
    // one per table.
    const QuorvisLogLimiter::Verdict verdict = m_LogLimiter.Admit(kind, sender, from, level, GetServerTime());
    if (verdict == QuorvisLogLimiter::TABLE_FULL && from == QuorvisLogLimiter::STRANGER)
    {
        // Newcomers are counted together from now on: say who crowds the table.
        LogText("More than " + std::to_string(QuorvisLogLimiter::kMaxCountedSenders) +
                    " senders of repeated lines in this minute: further senders are counted together; the busiest "
                    "addresses: " +
                    NameAddresses(m_LogLimiter.GetBusiestAddresses(from)),
                kLogEvent);
    }
    else if (verdict == QuorvisLogLimiter::TABLE_FULL)
    {
        LogText("More than " + std::to_string(QuorvisLogLimiter::kMaxCountedClientLines) +
                    " kinds and addresses of clients' repeated lines in this minute: further ones are counted "
                    "together; the busiest client addresses: " +
                    NameAddresses(m_LogLimiter.GetBusiestAddresses(from)),
                kLogEvent);
    }
    // The line that found the table full is itself not written; it is in the limiter's count of
    // lines beyond.
    return verdict == QuorvisLogLimiter::WRITE;
}

void Quorvis::LogLineLimited(QuorvisLogLimiter::Kind kind, const std::string& text, const KNIPAddr& peer, int level)
{
    if (AdmitLogLine(kind, peer, level))
        LogLine(text, peer, level);
}

// May be called often: until the minute is over the limiter gives nothing, unless force is set.
// Its own lines go through LogText, not the limiter, so the sums are not counted in turn.
void Quorvis::WriteLogRepeats(bool force)
{
    // Taking the counts also clears them and ends the minute, so what is taken here has to be
    // written here.
    const QuorvisLogLimiter::Minute minute = m_LogLimiter.TakeCounts(GetServerTime(), force);
    for (const QuorvisLogLimiter::Count& count : minute.counts)
    {
        // A client's count names it; strangers' are summed up with the busiest of them.
        const std::string from = count.from == QuorvisLogLimiter::CLIENT
                                     ? SenderName(count.busiest) + " in the last minute"
                                     : std::to_string(count.senders) + (count.senders == 1 ? " sender" : " senders") +
                                           " in the last minute (most from " + SenderName(count.busiest) + ")";
        // Written at the level of the lines it stands for, so a verbosity that hides those hides
        // their sum as well.
        LogText(std::string(QuorvisLogLimiter::Describe(count.kind)) + ": " + std::to_string(count.lines) +
                    " more like this from " + from,
                count.level);
    }
    // A send refused in one minute may go on into the next, where it appears with 0 sends and only
    // its further lines.
    for (const QuorvisLogLimiter::PushCount& send : minute.sends)
        LogText("Sends of files beyond what one sender writes to the log, counted and not written: " +
                    std::to_string(send.sends) + " from " + SenderName(send.sender) + " in the last minute, with " +
                    std::to_string(send.lines) + " lines",
                kLogEvent);
    if (minute.strangersBeyond > 0)
        LogText(std::to_string(minute.strangersBeyond) + " more lines from senders beyond the " +
                    std::to_string(QuorvisLogLimiter::kMaxCountedSenders) + " counted in the last minute",
                kLogEvent);
    if (minute.clientsBeyond > 0)
        LogText(std::to_string(minute.clientsBeyond) + " more lines from clients beyond the " +
                    std::to_string(QuorvisLogLimiter::kMaxCountedClientLines) +
                    " kinds and addresses counted in the last minute",
                kLogEvent);
}
