// The process-wide registries that modules fill at start-up: the string table (id to
// record), the menu-resource providers and the module names. Each is a function-local
// static made on first use, so registrations may come in any order, and destroyed at
// exit. Registering happens on the main thread before the GUI runs; afterwards the
// registries are only read (GUI thread). Nothing locks.
#pragma once

#include "Gui/Windows/LocalisableStringRecord.h"

#include <unordered_map>
#include <vector>

class LocalisableMenuBar;
class LocalisableStringProvider;
class ResId;

typedef std::unordered_map<int, const LocalisableStringRecord*> LocalisableStringTable;
// Answers a menu bar the caller owns, or null when it has no menu of that id.
typedef LocalisableMenuBar* (*MenuResourceProvider)(const ResId& id);

// Adds each record under its id unless the id is taken (the earlier record stays). The
// first call makes the LocalisableStringProvider and installs it as the process's
// resource-string provider; later calls never replace it. Null or count <= 0 adds nothing.
void RegisterLocalisableStrings(const LocalisableStringRecord* records, int count);
LocalisableStringTable& GetLocalisableStringTable();
// The provider made by the first registration; null before it.
LocalisableStringProvider* GetLocalisableStringProviderPtr();

// Appended in order; duplicates allowed. A null provider is ignored.
void RegisterMenuResourceProvider(MenuResourceProvider provider);
const std::vector<MenuResourceProvider>& GetMenuResourceProviders();
// The first non-null answer of the providers in the order of registering; null if none.
LocalisableMenuBar* GetMenuResource(const ResId& id);

// The name must be static text (it is not copied); null is ignored; duplicates kept.
void RegisterModuleName(const char* name);
const std::vector<const char*>& GetRegisteredModuleNames();
