/*
 * Deletes the listed files first, then the listed folders with their contents.
 */
#include "Gui/GuiServices/TemporaryDiskObjects.h"

TemporaryDiskObjects::~TemporaryDiskObjects()
{
    for (const DiskFile& file : m_Files)
        file.Delete();
    for (const DiskFolder& folder : m_Folders)
        folder.DeleteContents(true);
}
