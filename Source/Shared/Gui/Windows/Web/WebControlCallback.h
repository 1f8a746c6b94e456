// WebControlCallback: what a web-view control's owner hears of its view. The web
// control is opaque here: the bridge hands back the pointer it was given.
#pragma once

#include "Utils/KelString.h"

class GuiWebControl;

class WebControlCallback
{
public:
    virtual ~WebControlCallback() {}
    // True lets the view open the link (any scheme arrives here first).
    virtual bool OnLinkClicked(GuiWebControl* control, const Kel::String& url) = 0;
    virtual void OnLoadFinished(GuiWebControl* control, bool ok) = 0;
    virtual void OnLoadProgress(GuiWebControl* control, int percent) = 0;
    virtual void OnLoadStarted(GuiWebControl* control) = 0;
    virtual void OnSelectionChanged(GuiWebControl* control) = 0;
    virtual void OnStatusBarMessage(GuiWebControl* control, const Kel::String& text) = 0;
    virtual void OnTitleChanged(GuiWebControl* control, const Kel::String& title) = 0;
    virtual void OnUrlChanged(GuiWebControl* control, const Kel::String& url) = 0;
    virtual void OnLinkHovered(const Kel::String& link, const Kel::String& title, const Kel::String& textContent) = 0;
};
