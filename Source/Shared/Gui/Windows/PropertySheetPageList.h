// PropertySheetPageList: the pages of a property sheet in tab order. It owns them:
// destroying the list deletes every page still in it. The sheet only refers to it.
#pragma once

#include "Gui/Windows/PropertySheetPage.h"
#include "Utils/List.h"

class PropertySheetPageList : public TList<PropertySheetPage>
{
public:
    PropertySheetPageList() = default;
    // Empties the list before the base goes: its pages are deleted through their deleter.
    ~PropertySheetPageList() override { DeleteAll(); }
};
