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
    std::fflush(stdout);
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
}

void Quorvis::LogText(const std::string& text, int level)
{
    if (m_Settings.GetVerbosity() < level)
        return;
    const std::string prefix = TimePrefix(GetServerTime()) + "  : ";
    const std::string safe = EscapeControlCharacters(text, true);
    // Empty pieces stay: between two line ends and after a final one.
    std::vector<std::string> pieces;
    Tokenize(safe, "\n", pieces, false);
    for (const std::string& piece : pieces)
        m_Logger.Get()->WriteLine(prefix + piece);
    if (m_EchoToConsole == 1)
        Echo(safe);
}
