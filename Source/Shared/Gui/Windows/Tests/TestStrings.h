// The string table of the test module, whose catalogues the tests build with lrelease
// (resources/TestModule_*.ts), and the text of a string id as UTF-8.
#pragma once

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/LocalisableStringRecord.h"
#include "Utils/ResId.h"

#include <string>

enum TestStringId
{
    IDS_WELCOME = 9001,
    IDS_OPEN = 9002,
    IDS_CLOSE = 9003,
};

const LocalisableStringRecord kTestModuleStrings[] = {
    {"Welcome to %app", "IDS_WELCOME", IDS_WELCOME},
    {"Open", "IDS_OPEN", IDS_OPEN},
    {"Close", "IDS_CLOSE", IDS_CLOSE},
};
const int kTestModuleStringCount = 3;

inline std::string StringText(int id)
{
    return ToQString(Kel::String(ResId(id))).toStdString();
}
