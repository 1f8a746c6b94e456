/*
 * Keeps two preference trees, one for the user and one for the machine, and gives the same lookup
 * and replacement of top-level nodes on both. The two file-local helpers do the tree work, and the
 * public methods choose the store and raise the shared m_Modified flag, which Save lowers. Changes
 * stay in memory until Save is called. MergeMachineIntoUser belongs at start-up, before user nodes
 * are set, because it overwrites the whole user tree.
 */
#include "Gui/GuiServices/Settings.h"

#include "Utils/TreeNode.h"

namespace {

// These name the bare bool that the Preferences constructor takes before the application id.
const bool kUserScope = true;
const bool kMachineScope = false;

TreeNode* FindTopLevel(Preferences& store, const Kel::String& label)
{
    TreeNode* root = store.GetRootNode();
    return root ? root->FindChild(label) : nullptr;
}

void PutTopLevel(Preferences& store, const TreeNode& node)
{
    TreeNode* root = store.GetRootNode();
    if (!root)
        return;
    // An existing node is overwritten in place, so a pointer obtained earlier for that label still
    // points at the node but now sees the new content.
    if (TreeNode* existing = root->FindChild(node.GetLabel()))
        *existing = node;
    else
        root->AddChild(new TreeNode(node));
}

} // namespace

// Members are built in declaration order, so a failure building the machine store
// destroys the finished user store before it leaves the constructor.
Settings::Settings(const Kel::String& company, const Kel::String& productName, const Kel::String& preferencesKey,
                   const Kel::String& applicationId) :
    m_UserStore(company, productName, preferencesKey, kUserScope, applicationId),
    m_MachineStore(company, productName, preferencesKey, kMachineScope, applicationId),
    m_Modified(false)
{
}

// Members go in reverse order: the machine store, then the user store. Nothing is saved.
Settings::~Settings()
{
}

// The result points into the store's own tree: edits through it take effect there without raising
// m_Modified.
TreeNode* Settings::GetUserNode(const Kel::String& label)
{
    return FindTopLevel(m_UserStore, label);
}

TreeNode* Settings::GetMachineNode(const Kel::String& label)
{
    return FindTopLevel(m_MachineStore, label);
}

void Settings::SetUserNode(const TreeNode& node)
{
    PutTopLevel(m_UserStore, node);
    m_Modified = true;
}

void Settings::SetMachineNode(const TreeNode& node)
{
    PutTopLevel(m_MachineStore, node);
    m_Modified = true;
}

bool Settings::Save(bool machineToo)
{
    if (machineToo)
        m_MachineStore.Save();
    bool saved = m_UserStore.Save();
    m_Modified = false;
    return saved;
}

bool Settings::DeleteNode(const Kel::String& label, bool machineToo)
{
    bool deleted = false;
    // Separate tests rather than one || expression, so a hit in the machine store does not keep
    // the user store from being tried.
    if (machineToo && m_MachineStore.DeleteKey(label))
        deleted = true;
    if (m_UserStore.DeleteKey(label))
        deleted = true;
    m_Modified = true;
    return deleted;
}

void Settings::MergeMachineIntoUser()
{
    // Stored user settings take precedence over the machine's, and a machine store that loaded
    // nothing has nothing to offer.
    if (m_UserStore.IsLoaded() || !m_MachineStore.IsLoaded())
        return;
    TreeNode* userRoot = m_UserStore.GetRootNode();
    TreeNode* machineRoot = m_MachineStore.GetRootNode();
    if (userRoot && machineRoot)
        *userRoot = *machineRoot;
}
