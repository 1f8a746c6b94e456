// SliderCallback: what a slider's owner hears of the user's actions on it (never of
// the program's own changes). Every operation does nothing by default.
#pragma once

class GuiSlider;

class SliderCallback
{
public:
    virtual ~SliderCallback() {}
    // Read the value with GuiSlider::GetPosition.
    virtual void OnValueChanged(GuiSlider*) {}
    virtual void OnMousePressed(GuiSlider*) {}
    virtual void OnMouseReleased(GuiSlider*) {}
};
