/*
 * Keeps the withheld key sequences, the commands that lost them and the shortcuts saved for
 * suppress-all, using plain linear searches for the first two.
 */
#include "Gui/Controls/SuppressedKeyboardShortcutsManager.h"

#include <algorithm>

void SuppressedKeyboardShortcutsManager::AddSuppressed(const QKeySequence& sequence)
{
    m_Suppressed.push_back(sequence);
}

bool SuppressedKeyboardShortcutsManager::IsSuppressed(const QKeySequence& sequence) const
{
    return m_SuppressAll || std::find(m_Suppressed.begin(), m_Suppressed.end(), sequence) != m_Suppressed.end();
}

void SuppressedKeyboardShortcutsManager::RecordSuppressed(const QKeySequence& sequence, int commandId)
{
    // Tests the list alone, not IsSuppressed, so a sequence withheld only by suppress-all leaves
    // no record.
    if (std::find(m_Suppressed.begin(), m_Suppressed.end(), sequence) == m_Suppressed.end())
        return;
    for (Record& record : m_Records)
    {
        if (record.m_Sequence == sequence)
        {
            // If command 5 and then 7 lose the same sequence, the record names 7 and FindRecord(5)
            // no longer finds it.
            record.m_CommandId = commandId;
            return;
        }
    }
    m_Records.push_back(Record{sequence, commandId});
}

bool SuppressedKeyboardShortcutsManager::FindRecord(int commandId, QKeySequence& out) const
{
    for (const Record& record : m_Records)
    {
        if (record.m_CommandId == commandId)
        {
            out = record.m_Sequence;
            return true;
        }
    }
    return false;
}

void SuppressedKeyboardShortcutsManager::Clear()
{
    // The suppress-all flag and the saved shortcuts stay as they are.
    m_Suppressed.clear();
    m_Records.clear();
}

void SuppressedKeyboardShortcutsManager::SaveShortcut(int number, const SavedShortcut& saved)
{
    m_Saved.emplace(number, saved);
}
