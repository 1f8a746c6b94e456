/*
 * Polls one path: the constructor takes the file's existence and modification time as the
 * baseline, and Check compares the disk with it and moves it on. The changed flag, once set, stays
 * set.
 */
#include "Gui/GuiServices/WatchedFile.h"

#include "Gui/GuiServices/DiskFile.h"

WatchedFile::WatchedFile(const Kel::String& path) :
    m_Path(path),
    m_Changed(false),
    m_Exists(false),
    m_ModificationTime(0)
{
    const DiskFile file(m_Path);
    m_Exists = file.Exists();
    if (m_Exists)
        m_ModificationTime = file.GetModificationTime();
}

void WatchedFile::Check()
{
    const DiskFile file(m_Path);
    const bool exists = file.Exists();
    if (exists != m_Exists)
    {
        m_Changed = true;
        m_Exists = exists;
    }
    if (exists)
    {
        const int64_t time = file.GetModificationTime();
        // A time of 90 after a stored 100 leaves flag and baseline as they are.
        if (time > m_ModificationTime)
        {
            m_Changed = true;
            m_ModificationTime = time;
        }
    }
}
