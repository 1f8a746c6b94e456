// Reading and writing the server's settings in its preference store.
#include "Protocol/QuorvisSettings.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/DiagnosticOutput.h"
#include "Utils/Preferences.h"
#include "Utils/TreeNode.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

namespace {

const wchar_t kClientAccessKey[] = L"ClientAccess";
const wchar_t kClientBlockKey[] = L"ClientBlock";
const wchar_t kManagerAccessKey[] = L"ManagerAccess";
const wchar_t kManagerBlockKey[] = L"ManagerBlock";
const wchar_t kTimeoutKey[] = L"Timeout";
const wchar_t kVerbosityKey[] = L"Verbosity";
const wchar_t kPortKey[] = L"Port";
const wchar_t kIdentifyKey[] = L"IdentifyReconnectingClients";
const wchar_t kPasswordKey[] = L"Password";
const wchar_t kEntryLabel[] = L"Entry";

const char kLocalHost[] = "127.0.0.1";
const char kEveryAddress[] = "*.*.*.*";

struct ListKey
{
    const wchar_t* key;
    int kind;
    // The variable a manager sets the list by: the name an administrator knows.
    QVServerVariable variable;
};
// The order in which the lists are written.
const ListKey kListKeys[] = {
    {kClientAccessKey, QuorvisSettings::ALLOW_CLIENT, VARIABLE_ALLOWED_CLIENTS},
    {kClientBlockKey, QuorvisSettings::BLOCK_CLIENT, VARIABLE_BLOCKED_CLIENTS},
    {kManagerAccessKey, QuorvisSettings::ALLOW_MANAGE, VARIABLE_ALLOWED_MANAGERS},
    {kManagerBlockKey, QuorvisSettings::BLOCK_MANAGE, VARIABLE_BLOCKED_MANAGERS},
};

// Control characters of a stored text are not written to the error stream as they are.
std::wstring Printable(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text)
        out += (c < 0x20 || c == 0x7F) ? L'?' : static_cast<wchar_t>(c);
    return out;
}

bool HasChildren(const TreeNode* node)
{
    return node && node->GetChildCount() > 0;
}

// Appends the entries stored under the list's key as ReadStoredPattern reads them;
// each read differently from older servers gets a note. True when the key held any
// entry.
bool ReadList(const TreeNode* root, const ListKey& listKey, std::vector<std::string>& list,
              std::vector<std::string>& notes)
{
    const wchar_t* key = listKey.key;
    const TreeNode* node = root ? root->FindChild(Kel::String(key)) : nullptr;
    if (!HasChildren(node))
        return false;
    for (size_t i = 0; i < node->GetChildCount(); ++i)
    {
        const std::string stored = ToUTF8(node->GetChildAt(i)->GetValue());
        const QuorvisSettings::StoredReading reading = QuorvisSettings::ReadStoredPattern(stored, listKey.kind);
        const std::string entry = "The stored " + VariableName(listKey.variable) + " entry \"" + stored + "\"";
        switch (reading.outcome)
        {
            case QuorvisSettings::StoredReading::INVALID:
            {
                std::wstring line = L"QuorvisSettings: ignoring the stored access pattern \"" + Printable(stored) +
                                    L"\" of " + key + L"\n";
                WriteToErrorStream(line.c_str());
                continue;
            }
            case QuorvisSettings::StoredReading::READ_AS:
                notes.push_back(entry + " is read as \"" + reading.pattern + "\": " + reading.why +
                                ", so it still matches " + QuorvisSettings::DescribeMatch(stored) + ".");
                break;
            case QuorvisSettings::StoredReading::NOT_READ:
                notes.push_back(entry + " is not read: " + reading.why + ", so it matched " +
                                QuorvisSettings::DescribeMatch(stored) +
                                ", more than it names, and an allow list lets in only what its entries name.");
                continue;
            case QuorvisSettings::StoredReading::AS_WRITTEN: break;
        }
        list.push_back(reading.pattern);
    }
    return true;
}

// The value of the key, or null when the key is missing.
const Kel::String* ReadValue(const TreeNode* root, const wchar_t* key)
{
    const TreeNode* node = root ? root->FindChild(Kel::String(key)) : nullptr;
    return node ? &node->GetValue() : nullptr;
}

void WriteValue(TreeNode* root, const wchar_t* key, const Kel::String& value)
{
    if (TreeNode* node = root->FindChild(Kel::String(key)))
        node->SetValue(value);
    else
        root->AddChild(new TreeNode(Kel::String(key), value));
}

Kel::String Decimal(long long value)
{
    return Kel::String(std::to_wstring(value));
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

void QuorvisSettings::Load(Preferences& store)
{
    // The store read its file when it was made: there is nothing to synchronise.
    const TreeNode* root = store.GetRootNode();

    m_LoadNotes.clear();
    const bool clientAccessRead = ReadList(root, kListKeys[0], m_ClientAllow, m_LoadNotes);
    ReadList(root, kListKeys[1], m_ClientBlock, m_LoadNotes);
    const bool managerAccessRead = ReadList(root, kListKeys[2], m_ManagerAllow, m_LoadNotes);
    ReadList(root, kListKeys[3], m_ManagerBlock, m_LoadNotes);

    // Every address only when no entry was stored: entries that are not read
    // leave the local host alone, never everyone.
    if (!clientAccessRead)
    {
        m_ClientAllow.push_back(kLocalHost);
        m_ClientAllow.push_back(kEveryAddress);
    }
    else if (m_ClientAllow.empty())
    {
        m_ClientAllow.push_back(kLocalHost);
        m_LoadNotes.push_back("No stored " + VariableName(kListKeys[0].variable) + " entry is read: only " +
                              kLocalHost + " may be a client until a manager sets the list.");
    }
    if ((m_ManagerAllow.empty() || !managerAccessRead) &&
        std::find(m_ManagerAllow.begin(), m_ManagerAllow.end(), kLocalHost) == m_ManagerAllow.end())
        m_ManagerAllow.push_back(kLocalHost);
    ParseAccessLists();

    // A stored time-out of 0 or less would drop every client at once.
    if (const Kel::String* value = ReadValue(root, kTimeoutKey))
    {
        long long seconds = ProtocolNumber(ToUTF8(*value));
        m_Timeout = seconds > 0 && seconds <= INT32_MAX ? static_cast<int>(seconds) : kDefaultTimeout;
    }
    if (const Kel::String* value = ReadValue(root, kVerbosityKey))
    {
        std::string text = ToUTF8(*value);
        if (AllDigits(text))
            m_Verbosity = std::max(ProtocolInt(text), 0);
    }
    if (const Kel::String* value = ReadValue(root, kPortKey))
    {
        long long port = ProtocolNumber(ToUTF8(*value));
        m_Port = port >= kMinPort && port <= kMaxPort ? static_cast<int>(port) : kDefaultPort;
    }
    const Kel::String* identify = ReadValue(root, kIdentifyKey);
    m_IdentifyReconnectingClients = identify && !identify->IsEmpty() && ProtocolNumber(ToUTF8(*identify)) != 0;

    // No digest is built in: anything but a stored digest leaves the role refused.
    const Kel::String* password = ReadValue(root, kPasswordKey);
    std::string digest = password ? ToUTF8(*password) : std::string();
    m_Password = digest.size() == QVProtocol::kPasswordDigestLength ? digest : std::string();
}

bool QuorvisSettings::Save(Preferences& store) const
{
    TreeNode* root = store.GetRootNode();
    for (const ListKey& list : kListKeys)
    {
        TreeNode* node = root->FindChild(Kel::String(list.key));
        if (!node)
        {
            node = new TreeNode(Kel::String(list.key));
            root->AddChild(node);
        }
        node->DeleteChildren();
        const AccessList& entries = *GetAccessList(list.kind);
        for (size_t i = 0; i < entries.size(); ++i)
            node->AddChild(
                new TreeNode(Kel::String(kEntryLabel) + Decimal(static_cast<long long>(i)), FromUTF8(entries[i])));
    }
    WriteValue(root, kTimeoutKey, Decimal(m_Timeout));
    WriteValue(root, kVerbosityKey, Decimal(m_Verbosity));
    WriteValue(root, kPortKey, Decimal(m_Port));
    WriteValue(root, kIdentifyKey, Decimal(m_IdentifyReconnectingClients ? 1 : 0));
    WriteValue(root, kPasswordKey, FromUTF8(m_Password));
    return store.Save();
}
