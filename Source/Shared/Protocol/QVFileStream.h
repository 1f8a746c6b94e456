#pragma once

// One outgoing classroom file: the file and the name it is shown under.

#include "Gui/GuiServices/DiskFile.h"
#include "Utils/KelString.h"

#include <list>
#include <vector>

class QVFileStream
{
public:
    // An empty name shows the file's own name without its extension.
    QVFileStream(const DiskObject& file, const Kel::String& name);

    const DiskFile& GetFile() const { return m_File; }
    const Kel::String& GetName() const { return m_Name; }

private:
    DiskFile m_File;
    Kel::String m_Name;
};

// A list whose entries stay where they are while it grows.
using QVFileStreamList = std::list<QVFileStream>;

// Appends a stream when the file exists and returns it; null otherwise.
QVFileStream* AddFileStream(QVFileStreamList& list, const DiskFile& file, const Kel::String& name);

// Reads the whole file into the buffer. False when it does not exist, cannot be
// read, or is larger than one frame may carry.
bool ReadFileIntoBuffer(const DiskFile& file, std::vector<unsigned char>& buffer);
