// ApplicationBundle: what the framework asks of a program's bundle. On Linux the "bundle"
// is the folder of the running executable and its version is the one built in.
#pragma once

#include "Gui/GuiServices/DiskFolder.h"

#include <cstdint>

struct ApplicationBundle
{
    Kel::String identifier;
    DiskFolder folder;          // the folder holding the executable
    uint32_t packedVersion = 0; // major 24-31, minor 20-23, revision 16-19, build 0-7; 0: none
};
