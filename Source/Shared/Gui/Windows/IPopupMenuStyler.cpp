/*
 * Keeps one process-wide factory pointer, null until set; being a function-local static, it is
 * ready whenever first used.
 */
#include "Gui/Windows/IPopupMenuStyler.h"

namespace {

PopupMenuStylerFactory& Factory()
{
    static PopupMenuStylerFactory factory = nullptr;
    return factory;
}

} // namespace

void SetPopupMenuStylerFactory(PopupMenuStylerFactory factory)
{
    Factory() = factory;
}

IPopupMenuStyler* CreatePopupMenuStyler()
{
    return Factory() ? Factory()() : nullptr;
}
