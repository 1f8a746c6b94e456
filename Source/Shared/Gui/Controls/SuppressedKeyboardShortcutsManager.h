// SuppressedKeyboardShortcutsManager: the bookkeeping of withheld shortcuts: the key
// sequences no action may have, which command lost which of them, and, while every
// shortcut is withheld ("suppress all"), what each action had before. Records hold
// sequences and action numbers by value, never pointers into the lists.
#pragma once

#include "Utils/NonCopyable.h"

#include <QKeySequence>
#include <map>
#include <vector>

class SuppressedKeyboardShortcutsManager : public NonCopyable
{
public:
    // What an action had before suppress-all.
    struct SavedShortcut
    {
        QKeySequence m_Sequence;
        int m_Context;
    };

    void AddSuppressed(const QKeySequence& sequence);
    // True while suppress-all is on, or when the sequence is in the suppressed list.
    bool IsSuppressed(const QKeySequence& sequence) const;
    // Records that the command lost the sequence; nothing for a sequence not in the
    // list. A sequence keeps one record, the last command.
    void RecordSuppressed(const QKeySequence& sequence, int commandId);
    // The sequence recorded for the command; false when none.
    bool FindRecord(int commandId, QKeySequence& out) const;
    // Forgets the records, keeps the list.
    void ClearRecords() { m_Records.clear(); }
    // Forgets the list and the records.
    void Clear();

    bool IsSuppressingAll() const { return m_SuppressAll; }
    void SetSuppressingAll(bool on) { m_SuppressAll = on; }
    // Keeps the first value saved for the action number.
    void SaveShortcut(int number, const SavedShortcut& saved);
    // Replaces what is saved for the action number.
    void ReplaceSavedShortcut(int number, const SavedShortcut& saved) { m_Saved[number] = saved; }
    const std::map<int, SavedShortcut>& GetSavedShortcuts() const { return m_Saved; }
    void ClearSavedShortcuts() { m_Saved.clear(); }

private:
    struct Record
    {
        QKeySequence m_Sequence;
        int m_CommandId;
    };

    std::vector<QKeySequence> m_Suppressed;
    bool m_SuppressAll = false;
    std::vector<Record> m_Records;
    std::map<int, SavedShortcut> m_Saved;
};
