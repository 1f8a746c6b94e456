// ListBoxCallback: what a list box's owner hears of its selection and double clicks.
// Every operation does nothing by default.
#pragma once

class GuiListBox;

class ListBoxCallback
{
public:
    virtual ~ListBoxCallback() {}
    virtual void OnSelectionChanged(GuiListBox*) {}
    virtual void OnItemDoubleClicked(GuiListBox*) {}
};
