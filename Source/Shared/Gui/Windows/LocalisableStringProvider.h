// LocalisableStringProvider: the process's resource-string provider once a module has
// registered its string table (ModuleRegistry.h). A text fetched by ResId is the
// record's text passed through the installed Qt translations, with the record's key as
// context, and "%app" replaced by the application name.
#pragma once

#include "Utils/ResId.h"

class LocalisableStringProvider : public ResIdStringProvider
{
public:
    LocalisableStringProvider() = default;
    // Uninstalls itself when it is the installed provider.
    ~LocalisableStringProvider() override;

    // Empty before a QCoreApplication exists, for an id in no table, or when the
    // system has no UTF-8 codec.
    Kel::String GetString(const ResId& id) override;
};
