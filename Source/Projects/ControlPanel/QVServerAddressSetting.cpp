/*
 * Loads, stores and splits the server address text. Read and Write pass it through the settings
 * tree unparsed; Parse alone separates host from port, so a bad port stays in the stored text and
 * is replaced only when connecting.
 */
#include "Projects/ControlPanel/QVServerAddressSetting.h"

#include "Gui/GuiServices/Settings.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Utils/PreferenceText.h"
#include "Utils/TreeNode.h"

#include <cerrno>
#include <cstdlib>

namespace QVServerAddressSetting {

const wchar_t kNodeLabel[] = L"ServerSettings";
const wchar_t kValueLabel[] = L"Server";
const wchar_t kDefaultServer[] = L"127.0.0.1:7312";

namespace {

const bool kUserStoreOnly = false;

// The whole text as a decimal port, or the default port.
int ReadPort(const std::string& text)
{
    if (text.empty())
        return QVProtocol::kDefaultPort;
    // strtol reports overflow through errno but never resets it, so an earlier error would
    // otherwise reject a good port.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A stop before the end means trailing text: "7312x" gives the default port, not 7312.
    if (errno != 0 || *end != '\0' || value < QVVariableLimits::kMinPort || value > QVVariableLimits::kMaxPort)
        return QVProtocol::kDefaultPort;
    return static_cast<int>(value);
}

} // namespace

Kel::String Read(Settings* settings)
{
    const Kel::String fallback(kDefaultServer);
    TreeNode* node = settings ? settings->GetUserNode(kNodeLabel) : nullptr;
    if (!node)
        return fallback;
    const Kel::String& stored = node->GetChildValue(kValueLabel, fallback);
    if (stored.IsEmpty() || stored.GetLength() > kMaxAddressLength)
        return fallback;
    return stored;
}

bool Write(Settings* settings, const Kel::String& address)
{
    if (!settings)
        return false;
    TreeNode node{Kel::String(kNodeLabel)};
    node.AddChild(new TreeNode(Kel::String(kValueLabel), address));
    settings->SetUserNode(node);
    return settings->Save(kUserStoreOnly);
}

QVServerAddress Parse(const Kel::String& address)
{
    const std::string text = PreferenceText::ToUtf8(address);
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return QVServerAddress(text, QVProtocol::kDefaultPort);
    // "qv:7400" gives host "qv" and port 7400; "qv:" leaves an empty port text, and "qv:1:2"
    // leaves "1:2", so both get the default port.
    return QVServerAddress(text.substr(0, colon), ReadPort(text.substr(colon + 1)));
}

} // namespace QVServerAddressSetting
