/*
 * Turns a tree of labelled text nodes into one nested preference value and back. Construction runs
 * Load, which reads the value and has DictionaryToTreeNode rebuild the tree; callers then edit
 * that tree in place, and Save converts it with TreeNodeToDictionary and writes it as one value.
 * Load and Save both take the domain from GetDomain and the scope from ScopeOf, so a tree is read
 * from the place it was written to. When nothing usable is stored, m_Root gets an empty node, so
 * callers need no null check.
 */
#include "Utils/Preferences.h"

#include "Platform/PreferenceService.h"
#include "Utils/MacRegistryAccessor.h"
#include "Utils/PreferenceText.h"

#include <cstdio>
#include <map>

namespace PreferenceDomains {
// The extern declarations in the header give these constants external linkage; without that
// include, const would make them local to this source file.
const wchar_t* const MAKER_PREFIX = L"com.vorn";
const wchar_t* const LEGACY_PREFIX = L"uk.co.vorn";
const wchar_t* const DIAGNOSTICS_PRODUCT = L"MarovantDiagnostics";
} // namespace PreferenceDomains

namespace {

const char* const kDataKey = "Data";
const wchar_t* const kUnnamedMarker = L"Unnamed_Node";
const char* const kUnnamedFormat = "Unnamed_Node%.8d";
// The 12-character prefix, the longest int (11 characters with its sign) and the NUL need 24
// bytes.
const size_t kUnnamedKeySize = 32;

// Pads the number to eight digits, so 3 gives "Unnamed_Node00000003". Entries are read back in
// byte order, and the zeros keep 2 ahead of 10; unpadded, "10" would sort before "2" and
// unlabelled siblings would change places.
std::string UnnamedKey(int counter)
{
    char buffer[kUnnamedKeySize];
    std::snprintf(buffer, sizeof buffer, kUnnamedFormat, counter);
    return buffer;
}

Platform::PrefScope ScopeOf(bool userScope)
{
    return userScope ? Platform::PrefScope::USER : Platform::PrefScope::MACHINE;
}

} // namespace

Platform::PrefValue TreeNodeToDictionary(const TreeNode* node)
{
    Platform::PrefValue dictionary = Platform::PrefValue::MakeDictionary();
    if (!node)
        return dictionary;
    // The node's own text goes in ahead of the children, so it is the one that holds this key.
    dictionary.AddValue(kDataKey, Platform::PrefValue::MakeString(PreferenceText::ToUtf8(node->GetValue())));
    int counter = 0;
    for (size_t i = 0; i < node->GetChildCount(); ++i)
    {
        const TreeNode* child = node->GetChildAt(i);
        if (!child)
            continue;
        std::string key;
        // The counter moves only for unlabelled children: the labels "a", empty, "b", empty get
        // the numbers 0 and 1 for the two empty ones.
        if (child->GetLabel().IsEmpty())
            key = UnnamedKey(counter++);
        else
            key = PreferenceText::ToUtf8(child->GetLabel());
        // The first child of a label wins; a child labelled "Data" is never stored.
        dictionary.AddValue(key, TreeNodeToDictionary(child));
    }
    return dictionary;
}

TreeNode* DictionaryToTreeNode(const Platform::PrefValue& dictionary, const Kel::String& label, int* unexpected)
{
    if (!dictionary.IsDictionary())
        return nullptr;
    TOwnedPtr<TreeNode> node(new TreeNode());
    // A generated key is not taken as a label, so a child saved without one comes back without
    // one. The marker is looked for anywhere in the label, not just at its start.
    if (label.Find(Kel::String(kUnnamedMarker)) < 0)
        node.Get()->SetLabel(label);
    // Entries come in byte order of their UTF-8 keys, which is the code-point order.
    for (const auto& entry : dictionary.GetEntries())
    {
        const Platform::PrefValue& value = entry.second;
        // Both tests are needed: a "Data" entry that is itself a dictionary falls through to the
        // next branch and becomes a child.
        if (entry.first == kDataKey && value.IsString())
        {
            node.Get()->SetValue(PreferenceText::FromUtf8(value.GetString()));
        }
        else if (value.IsDictionary())
        {
            // The kind has just been checked, so the nested call does not return null here. The
            // same counter pointer goes down, giving one total for the whole tree.
            node.Get()->AddChild(DictionaryToTreeNode(value, PreferenceText::FromUtf8(entry.first), unexpected));
        }
        else if (unexpected)
        {
            ++*unexpected;
        }
    }
    return node.Release();
}

Preferences::Preferences(const Kel::String& company, const Kel::String& product, const Kel::String& key, bool userScope,
                         const Kel::String& applicationId) :
    m_Company(company),
    m_Product(product),
    m_Key(key),
    m_UserScope(userScope),
    m_ApplicationId(applicationId),
    m_Root(new TreeNode()),
    m_Loaded(false)
{
    // Load reads the product, key, scope and application id members, so it has to run after they
    // are set.
    Load();
}

Preferences::~Preferences() = default;

std::string Preferences::GetDomain() const
{
    // The product name is tested first, so for this product the application id is ignored.
    if (m_Product == Kel::String(PreferenceDomains::DIAGNOSTICS_PRODUCT))
        return PreferenceText::ToUtf8(Kel::String(PreferenceDomains::LEGACY_PREFIX) + L"." +
                                      Kel::String(PreferenceDomains::DIAGNOSTICS_PRODUCT));
    if (m_ApplicationId.IsEmpty())
        return Platform::PreferenceService::GetInstance().GetCurrentApplicationDomain();
    return PreferenceText::ToUtf8(m_ApplicationId);
}

void Preferences::Load()
{
    Platform::PreferenceService& service = Platform::PreferenceService::GetInstance();
    const std::string domain = GetDomain();
    const Platform::PrefScope scope = ScopeOf(m_UserScope);
    const std::string key = PreferenceText::ToUtf8(m_Key);
    service.Synchronize(domain, scope);
    Platform::PrefValue value;
    m_Loaded = false;
    if (service.CopyValue(key, domain, scope, value))
    {
        int unexpected = 0;
        // An empty dictionary still yields a tree and counts as loaded. Null comes back only for a
        // value of another kind, and then unexpected stays 0, so just one error is reported.
        if (TreeNode* tree = DictionaryToTreeNode(value, Kel::String(), &unexpected))
        {
            m_Root.Reset(tree);
            m_Loaded = true;
        }
        else
        {
            service.ReportError(domain + ": the value of \"" + key + "\" is not a dictionary; read as nothing stored");
        }
        if (unexpected > 0)
            service.ReportError(domain + ": " + std::to_string(unexpected) + " value(s) of unexpected kinds under \"" +
                                key + "\" ignored");
    }
    if (!m_Loaded)
        m_Root.Reset(new TreeNode());
}

bool Preferences::Save()
{
    Platform::PreferenceService& service = Platform::PreferenceService::GetInstance();
    const std::string domain = GetDomain();
    const Platform::PrefScope scope = ScopeOf(m_UserScope);
    // The new value is built from the tree alone, so entries that Load counted as unexpected are
    // not carried over.
    if (!service.SetValue(PreferenceText::ToUtf8(m_Key), TreeNodeToDictionary(m_Root.Get()), domain, scope))
        return false;
    return service.Synchronize(domain, scope);
}

bool Preferences::DeleteKey(const Kel::String& name)
{
    RegistryKey key(0, m_UserScope, m_ApplicationId, name, 0);
    return MacRegistryAccessor::GetInstance().DeleteKey(key);
}
