// TemporaryDiskObjects: files and folders deleted from disk when the holder goes.
#pragma once

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"

class TemporaryDiskObjects
{
public:
    TemporaryDiskObjects() = default;
    ~TemporaryDiskObjects();
    TemporaryDiskObjects(const TemporaryDiskObjects&) = delete;
    TemporaryDiskObjects& operator=(const TemporaryDiskObjects&) = delete;

    // Owners append directly; entries stay until destruction.
    DiskFileList m_Files;
    DiskFolderList m_Folders; // deleted with everything they hold
};
