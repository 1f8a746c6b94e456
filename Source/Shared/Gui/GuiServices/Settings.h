// The per-application settings store: a tree for the current user and one for the
// machine, each kept in the preference store under the application's preferences key.
// Nothing is saved implicitly: a caller that changes a node saves the store.
#pragma once

#include "Utils/KelString.h"
#include "Utils/Preferences.h"

class TreeNode;

class Settings
{
public:
    Settings(const Kel::String& company, const Kel::String& productName, const Kel::String& preferencesKey,
             const Kel::String& applicationId);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The top-level node of that label, or null.
    TreeNode* GetUserNode(const Kel::String& label);
    TreeNode* GetMachineNode(const Kel::String& label);
    // Replaces the top-level node of the same label by a deep copy, or appends one.
    void SetUserNode(const TreeNode& node);
    void SetMachineNode(const TreeNode& node);

    // The user store's result; machineToo saves the machine store first.
    bool Save(bool machineToo);
    bool DeleteNode(const Kel::String& label, bool machineToo);
    // A user store that found nothing stored takes a copy of a stored machine tree.
    void MergeMachineIntoUser();

    bool IsModified() const { return m_Modified; }
    Preferences& GetUserStore() { return m_UserStore; }
    Preferences& GetMachineStore() { return m_MachineStore; }

private:
    Preferences m_UserStore;
    Preferences m_MachineStore;
    bool m_Modified;
};
