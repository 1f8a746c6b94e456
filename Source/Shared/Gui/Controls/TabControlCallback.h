// TabControlCallback: what the owner of a TabControl hears. The tabbed property sheets
// implement it.
#pragma once

class TabControlCallback
{
public:
    virtual ~TabControlCallback() = default;

    // The current tab really changed (a click, SetCurrentIndex with another index, the
    // first tab added to an empty tab widget); index is the new current tab.
    virtual void OnTabChanged(int index) = 0;
    // Gives the focus to the owner's window.
    virtual void FocusOwner() = 0;
};
