/*
 * Collects what modules register and answers lookups from it. Each registry sits behind a function
 * that makes it on first use, so a module's static initialiser can register before this file's own
 * statics would be ready. Registering strings also installs the one string provider, while menus
 * are found by asking the registered providers in turn.
 */
#include "Gui/Windows/ModuleRegistry.h"

#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/LocalisableStringProvider.h"
#include "Utils/ResId.h"

#include <memory>

namespace {

// Room for a small module before the table first grows.
const size_t kInitialStringBuckets = 10;

std::unique_ptr<LocalisableStringProvider>& ProviderHolder()
{
    static std::unique_ptr<LocalisableStringProvider> provider;
    return provider;
}

std::vector<MenuResourceProvider>& MenuProviders()
{
    static std::vector<MenuResourceProvider> providers;
    return providers;
}

std::vector<const char*>& ModuleNames()
{
    static std::vector<const char*> names;
    return names;
}

} // namespace

LocalisableStringTable& GetLocalisableStringTable()
{
    static LocalisableStringTable table(kInitialStringBuckets);
    return table;
}

LocalisableStringProvider* GetLocalisableStringProviderPtr()
{
    return ProviderHolder().get();
}

void RegisterLocalisableStrings(const LocalisableStringRecord* records, int count)
{
    LocalisableStringTable& table = GetLocalisableStringTable();
    // The table keeps pointers into the caller's array, which must therefore outlive it. emplace
    // leaves an existing entry alone: of two records with id 5, the first registered stays.
    for (int i = 0; records && i < count; ++i)
        table.emplace(records[i].m_Id, &records[i]);
    // The holder is made after the table, so at exit the provider goes first and is
    // uninstalled before the table it reads.
    std::unique_ptr<LocalisableStringProvider>& provider = ProviderHolder();
    if (!provider)
    {
        provider = std::make_unique<LocalisableStringProvider>();
        SetResIdStringProvider(provider.get());
    }
}

void RegisterMenuResourceProvider(MenuResourceProvider provider)
{
    if (provider)
        MenuProviders().push_back(provider);
}

const std::vector<MenuResourceProvider>& GetMenuResourceProviders()
{
    return MenuProviders();
}

LocalisableMenuBar* GetMenuResource(const ResId& id)
{
    // Stops at the first menu bar made, so later providers are not asked and no second bar is left
    // without an owner.
    for (MenuResourceProvider provider : MenuProviders())
        if (LocalisableMenuBar* bar = provider(id))
            return bar;
    return nullptr;
}

void RegisterModuleName(const char* name)
{
    if (name)
        ModuleNames().push_back(name);
}

const std::vector<const char*>& GetRegisteredModuleNames()
{
    return ModuleNames();
}
