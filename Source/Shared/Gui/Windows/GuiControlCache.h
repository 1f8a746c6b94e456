// GuiControlCache: a window's map from control number to the control found under it,
// so that a control looked up again is not searched for in the form. Entries are
// guarded: an entry whose object was deleted reads as absent and is dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <unordered_map>

class GuiControlCache
{
public:
    // The object cached under the number; null when there is none or it was deleted.
    QObject* Find(int id);
    // Stores the object under the number, replacing what was there.
    void Set(int id, QObject* object);
    void Remove(int id);
    void Clear() { m_Entries.clear(); }

    // The number of a live entry holding the object (the first one met when several
    // do); false when none does.
    bool FindIdOf(const QObject* object, int& id) const;

private:
    std::unordered_map<int, QPointer<QObject>> m_Entries;
};
