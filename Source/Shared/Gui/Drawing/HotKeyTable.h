// HotKeyTable: the hot keys assigned to each command id, ids in ascending order and each
// id's hot keys in the order they were added. Lookups compare with HotKeyCode::Equals
// called on the stored hot key, the one asked about as its argument.
#pragma once

#include "Gui/Drawing/HotKeyCode.h"

#include <map>
#include <vector>

// What HotKeyTable::VisitHotKeys hands one command's hot keys to.
class HotKeyVisitor
{
public:
    virtual ~HotKeyVisitor() {}
    // The command whose hot keys are visited.
    virtual int GetCommandId() const = 0;
    // True stops the visit.
    virtual bool VisitHotKey(int commandId, const HotKeyCode& hotKey) = 0;
};

class HotKeyTable
{
public:
    void Clear() { m_HotKeys.clear(); }

    // Appends a copy; a hot key added twice to one id is listed twice.
    void AddHotKey(const HotKeyCode& hotKey, int id);
    // Removes the first equal hot key of the id; true when one went. An emptied id
    // stays in the table.
    bool RemoveHotKey(const HotKeyCode& hotKey, int id);
    // False when the id is absent or has no hot key left.
    bool GetFirstHotKey(int id, HotKeyCode& out) const;
    // The lowest id with an equal hot key, or -1.
    int FindCommand(const HotKeyCode& hotKey) const;
    // Every id with an equal hot key, ascending, each once.
    std::vector<int> GetCommandsForHotKey(const HotKeyCode& hotKey) const;
    // Appends a pointer to every stored hot key, id by id; valid until the table changes.
    void GetAllHotKeys(std::vector<HotKeyCode*>& out);
    // Assigns each hot key of the visitor's command in turn to scratch and hands it to the
    // visitor; true as soon as the visitor stops the visit.
    bool VisitHotKeys(HotKeyCode& scratch, HotKeyVisitor& visitor) const;

private:
    static bool HoldsHotKey(const std::vector<HotKeyCode>& list, const HotKeyCode& hotKey);

    std::map<int, std::vector<HotKeyCode>> m_HotKeys;
};
