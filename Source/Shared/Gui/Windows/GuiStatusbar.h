// GuiStatusbar: the status bar an overlapped window may own; deleted through this base.
#pragma once

class GuiStatusbar
{
public:
    virtual ~GuiStatusbar() {}
};
