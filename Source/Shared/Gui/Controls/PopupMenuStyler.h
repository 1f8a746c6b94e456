// PopupMenuStyler: gives every pop-up menu handed to it one shared style, the
// application's Fusion style with one change: menu items whose text holds a capital
// letter with a diacritic above it are made 1.4 times as tall, so the accent is not cut
// off. The styler owns the style; before deleting it, it takes it off every menu it
// styled that still exists, so no menu keeps a deleted style. GUI thread only.
#pragma once

#include "Gui/Windows/IPopupMenuStyler.h"
#include "Utils/TOwnedPtr.h"

class PopupMenuStylerImp;

class PopupMenuStyler : public IPopupMenuStyler
{
public:
    PopupMenuStyler();
    ~PopupMenuStyler() override;

    // False when the pop-up's menu is gone (or null).
    bool StylePopupMenu(GuiPopupMenu* popup) override;

private:
    TOwnedPtr<PopupMenuStylerImp> m_Imp;
};

// What RegisterGuiControls registers as the application's styler factory.
IPopupMenuStyler* CreateControlsPopupMenuStyler();
