/*
 * Drives a QSlider and keeps the program's own changes apart from the user's: SetPosition and
 * SetRange hold a signal blocker until they return, while other moves reach the callback through
 * the bridge made in the constructor.
 */
#include "Gui/Controls/GuiSlider.h"

#include "Gui/Controls/SliderCallbackQObject.h"
#include "Gui/Controls/WindowSignalBlocker.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QSlider>
#include <algorithm>
#include <cstdint>

namespace {

// The page step is this share of the range.
const int64_t kPagesPerRange = 5;

} // namespace

GuiSlider::GuiSlider(GuiWindow* parent, const ControlId& id, SliderCallback* callback) :
    GuiAbstractSlider(parent, id),
    m_Bridge(new SliderCallbackQObject(callback, this, GetQSlider()))
{
}

// Defined here, where the bridge's full type is known; the header only declares it.
GuiSlider::~GuiSlider() = default;

QSlider* GuiSlider::GetQSlider()
{
    return qobject_cast<QSlider*>(GetQWidget(this));
}

void GuiSlider::SetPosition(int position)
{
    QSlider* slider = GetQSlider();
    if (slider == nullptr)
        return;
    WindowSignalBlocker blocker(this);
    slider->setSliderPosition(position);
}

int GuiSlider::GetPosition()
{
    QSlider* slider = GetQSlider();
    return slider != nullptr ? slider->sliderPosition() : 0;
}

void GuiSlider::SetRange(int a, int b)
{
    QSlider* slider = GetQSlider();
    if (slider == nullptr)
        return;
    // A new range can push the position to a bound, which would otherwise be reported like a
    // user's move.
    WindowSignalBlocker blocker(this);
    // SetRange(100, 0) gives 0 to 100 with a page step of 20; for 0 to 3 the division yields 0,
    // which is raised to 1.
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    slider->setRange(low, high);
    // In 64 bits: the range of the whole int does not fit in one.
    slider->setPageStep(static_cast<int>(std::max<int64_t>((int64_t(high) - low) / kPagesPerRange, 1)));
}
