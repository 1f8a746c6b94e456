// The framework's own module "GuiWindowing": its Qt resources (forms of the framework's
// dialogs), its string table and its (empty) menu provider.
#pragma once

// String ids of the module's rows.
namespace GuiWindowingString {
enum : int
{
    IDS_OK = 368,
    IDS_ABOUTTEXT = 11503,
    ARE_YOU_SURE_STR = 14000,
    ARE_YOU_SURE_TITLE = 14001,
    ID_YESSTRING = 26001,
    ID_NOSTRING = 26002,
    ID_CANCELSTRING = 26003,
    IDS_NONE_HOT_KEY_CONTROL = 26004,
};
} // namespace GuiWindowingString

// Registers, in this order, the resources, the string table, the menu provider and the
// name "GuiWindowing". Complete when called alone: nothing of it relies on static
// initialisers, which a static library may drop. Each call registers again (the
// resources and strings change nothing the second time; provider and name are added).
void RegisterGuiWindowingModule();
// RegisterGuiWindowingModule once per process; later calls do nothing. The windowed
// application's constructor and a program that installs its modules in an order of its
// own both call it, so a running program lists the module once.
void InstallGuiWindowingModule();
// The parts of it, for callers that need only one.
void RegisterGuiWindowingResources();
void RegisterGuiWindowingStrings();
