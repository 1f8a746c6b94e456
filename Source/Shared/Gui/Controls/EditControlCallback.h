// EditControlCallback: what an edit control's owner hears of the changes to its text.
// Every operation does nothing by default.
#pragma once

class EditControl;

class EditControlCallback
{
public:
    virtual ~EditControlCallback() {}
    virtual void Reserved2(EditControl*) {}
    virtual void Reserved3(EditControl*) {}
    // The user edited a line edit's text; a plain-text edit's text changed.
    virtual void OnTextChanged(EditControl*) {}
    // Return in a line edit.
    virtual void OnReturnPressed(EditControl*) {}
    virtual void Reserved6(EditControl*) {}
};
