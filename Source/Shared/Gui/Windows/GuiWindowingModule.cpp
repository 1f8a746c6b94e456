/*
 * Announces the framework's own module to the process-wide registries, which the translation and
 * string lookups then read. InstallGuiWindowingModule guards the whole registration; the other
 * functions are unguarded and register on each call.
 */
#include "Gui/Windows/GuiWindowingModule.h"

#include "Gui/Windows/LocalisableStringRecord.h"
#include "Gui/Windows/ModuleRegistry.h"

#include <QtGlobal>
#include <mutex>

namespace {

using namespace GuiWindowingString;

const char kModuleName[] = "GuiWindowing";

// In the order of their keys, as every module keeps its table.
const LocalisableStringRecord kStrings[] = {
    {"Are you sure you want to cancel?", "ARE_YOU_SURE_STR", ARE_YOU_SURE_STR},
    {"Cancelling", "ARE_YOU_SURE_TITLE", ARE_YOU_SURE_TITLE},
    {"About %1", "IDS_ABOUTTEXT", IDS_ABOUTTEXT},
    {"OK", "IDS_OK", IDS_OK},
    {"Cancel", "ID_CANCELSTRING", ID_CANCELSTRING},
    {"No", "ID_NOSTRING", ID_NOSTRING},
    {"Yes", "ID_YESSTRING", ID_YESSTRING},
    {"None", "IDS_NONE_HOT_KEY_CONTROL", IDS_NONE_HOT_KEY_CONTROL},
};

// The module has no menus.
LocalisableMenuBar* NoMenu(const ResId&)
{
    // Null tells the caller that this provider has no menu for the id.
    return nullptr;
}

} // namespace

void RegisterGuiWindowingResources()
{
    // Outside any namespace, as the macro requires.
    Q_INIT_RESOURCE(GuiWindowing);
}

void RegisterGuiWindowingStrings()
{
    // The count comes from the array itself, so a new row needs no change here.
    RegisterLocalisableStrings(kStrings, static_cast<int>(sizeof kStrings / sizeof kStrings[0]));
}

void RegisterGuiWindowingModule()
{
    RegisterGuiWindowingResources();
    RegisterGuiWindowingStrings();
    RegisterMenuResourceProvider(NoMenu);
    RegisterModuleName(kModuleName);
}

void InstallGuiWindowingModule()
{
    static std::once_flag installed;
    // A second thread waits until the first has finished registering; if registering throws, the
    // next call tries again.
    std::call_once(installed, RegisterGuiWindowingModule);
}
