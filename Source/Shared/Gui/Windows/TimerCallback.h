#pragma once

class GuiTimer;

// What a GuiTimer calls at every tick, on the GUI thread, in the order of adding.
class TimerCallback
{
public:
    virtual ~TimerCallback() {}
    virtual void OnTimer(GuiTimer* timer) = 0;
};
