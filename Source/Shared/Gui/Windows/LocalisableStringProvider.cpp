/*
 * Turns a resource id into translated text through the registered string table. The translation is
 * looked up on each call, so a newly installed translator counts from the next fetch.
 */
#include "Gui/Windows/LocalisableStringProvider.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Gui/Windows/Translations.h"

#include <QCoreApplication>

LocalisableStringProvider::~LocalisableStringProvider()
{
    // A provider installed later in its place is left alone.
    if (GetResIdStringProvider() == this)
        SetResIdStringProvider(nullptr);
}

Kel::String LocalisableStringProvider::GetString(const ResId& id)
{
    if (!QCoreApplication::instance())
        return Kel::String();
    const LocalisableStringTable& table = GetLocalisableStringTable();
    const auto found = table.find(id.GetId());
    if (found == table.end() || !GetTextCodec("UTF-8"))
        return Kel::String();
    const LocalisableStringRecord& record = *found->second;
    return ReplaceAppName(FromQString(QCoreApplication::translate(record.m_Key, record.m_Text)));
}
