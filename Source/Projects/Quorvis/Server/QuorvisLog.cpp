#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"

#include <cstdio>

namespace {
std::string TimePrefix(int serverTime)
{
    return "(" + std::to_string(serverTime) + ")";
}

void Echo(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Splits at every line end, keeping empty pieces (a final line end gives a last
// empty piece); an empty text gives none.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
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
    for (const std::string& piece : SplitLines(safe))
        m_Logger.Get()->WriteLine(prefix + piece);
    if (m_EchoToConsole == 1)
        Echo(safe);
}
