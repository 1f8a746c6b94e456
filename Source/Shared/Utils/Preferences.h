// Preferences: one TreeNode tree kept in the preference store under one key of one
// application domain, for the current user or for the whole machine. Each node is
// stored as a dictionary holding its value under "Data" and one sub-dictionary per
// child (an unlabelled child under "Unnamed_Node" and an eight-digit number).
// The tree is loaded when the object is made and written only by Save.
#pragma once

#include "Platform/PrefValue.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TreeNode.h"

// The two reverse-domain prefixes of the maker, from which application identifiers
// and preference domains are built. The same in every program of the system.
namespace PreferenceDomains {
extern const wchar_t* const MAKER_PREFIX;  // "com.vorn"
extern const wchar_t* const LEGACY_PREFIX; // "uk.co.vorn"
// The product name that selects the fixed diagnostics domain.
extern const wchar_t* const DIAGNOSTICS_PRODUCT; // "MarovantDiagnostics"
} // namespace PreferenceDomains

class Preferences
{
public:
    // userScope true: this user, any host; false: any user, this host. An empty
    // applicationId stands for the running application's own domain.
    Preferences(const Kel::String& company, const Kel::String& product, const Kel::String& key, bool userScope,
                const Kel::String& applicationId);
    ~Preferences(); // nothing is saved
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The tree, owned by this object; never null.
    TreeNode* GetRootNode() const { return m_Root.Get(); }
    // True when the construction-time load found a stored tree.
    bool IsLoaded() const { return m_Loaded; }
    // Writes the tree under the key. False when it could not be written.
    bool Save();
    // Key deletion is not offered by the store: always false, nothing removed.
    bool DeleteKey(const Kel::String& name);

    // The preference domain in use (UTF-8).
    std::string GetDomain() const;
    bool IsUserScope() const { return m_UserScope; }
    const Kel::String& GetCompany() const { return m_Company; }
    const Kel::String& GetProduct() const { return m_Product; }
    const Kel::String& GetKey() const { return m_Key; }
    const Kel::String& GetApplicationId() const { return m_ApplicationId; }

private:
    void Load();

    Kel::String m_Company;
    Kel::String m_Product;
    Kel::String m_Key;
    bool m_UserScope;
    Kel::String m_ApplicationId;
    TOwnedPtr<TreeNode> m_Root;
    bool m_Loaded;
};

// The stored form of a node and its sub-tree (null node: an empty dictionary).
Platform::PrefValue TreeNodeToDictionary(const TreeNode* node);
// A new tree for a dictionary, owned by the caller; null when it is not a dictionary.
// unexpected (when given) counts the entries of kinds the stored form does not use.
TreeNode* DictionaryToTreeNode(const Platform::PrefValue& dictionary, const Kel::String& label,
                               int* unexpected = nullptr);
