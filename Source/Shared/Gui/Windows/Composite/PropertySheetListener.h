// PropertySheetListener: hears the modal tabbed sheet's extra commands and its
// acceptance. Not owned by the sheet.
#pragma once

#include "Gui/Windows/ControlId.h"

class PropertySheetListener
{
public:
    virtual ~PropertySheetListener() = default;

    virtual void OnCommand10006(const ControlId& id) = 0;
    virtual void OnCommand10007(const ControlId& id) = 0;
    // Every created page accepted OK; the sheet ends right after.
    virtual void OnSheetAccepted() = 0;
};
