// IPopupMenuStyler: gives each new pop-up menu the application's menu style. The
// windowed application owns one, made by the factory that the controls layer registers.
#pragma once

class GuiPopupMenu;

class IPopupMenuStyler
{
public:
    virtual ~IPopupMenuStyler() {}
    // True when the menu was styled.
    virtual bool StylePopupMenu(GuiPopupMenu* popup) = 0;
};

// Makes a styler the caller owns.
typedef IPopupMenuStyler* (*PopupMenuStylerFactory)();

// The registration point the controls layer fills (RegisterGuiControls) before a
// program makes its application object. Null removes it.
void SetPopupMenuStylerFactory(PopupMenuStylerFactory factory);
// A new styler from the registered factory; null when none is registered.
IPopupMenuStyler* CreatePopupMenuStyler();
