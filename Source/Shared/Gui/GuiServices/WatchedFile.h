// WatchedFile: notices when a file comes into being, goes away or changes.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>

class WatchedFile
{
public:
    explicit WatchedFile(const Kel::String& path);

    // Looks again; sets the changed flag on a change of existence or a later modification time.
    void Check();
    bool IsChanged() const { return m_Changed; }
    bool GetExists() const { return m_Exists; }
    int64_t GetModificationTime() const { return m_ModificationTime; }
    const Kel::String& GetPath() const { return m_Path; }

private:
    Kel::String m_Path;
    bool m_Changed;
    bool m_Exists;
    int64_t m_ModificationTime;
};
