// GuiSlider: a slider control over a QSlider of a form. The owner hears the user's
// moves through its SliderCallback; positions and ranges set by the program are not
// reported. A double click restores the default value, when one is set.
#pragma once

#include "Gui/Controls/GuiAbstractSlider.h"
#include "Utils/TOwnedPtr.h"

class QSlider;
class SliderCallback;
class SliderCallbackQObject;

class GuiSlider : public GuiAbstractSlider
{
public:
    // callback: null allowed.
    GuiSlider(GuiWindow* parent, const ControlId& id, SliderCallback* callback);
    ~GuiSlider() override;

    // Null without widget or for a widget of another class.
    QSlider* GetQSlider();
    void SetPosition(int position) override;
    // 0 without slider.
    int GetPosition() override;
    // The range from the smaller to the larger bound, the page step a fifth of it
    // (at least 1).
    void SetRange(int a, int b);

private:
    TOwnedPtr<SliderCallbackQObject> m_Bridge;
};
