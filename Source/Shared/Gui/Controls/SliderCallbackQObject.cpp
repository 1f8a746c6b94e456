/*
 * Forwards a slider's signals to its callback and resets the slider on a double click. The
 * constructor makes the connections and installs the event filter; a reset goes through the slider
 * itself, so it is reported by the same valueChanged path.
 */
#include "Gui/Controls/SliderCallbackQObject.h"

#include "Gui/Controls/GuiSlider.h"
#include "Gui/Controls/SliderCallback.h"

#include <QEvent>

SliderCallbackQObject::SliderCallbackQObject(SliderCallback* callback, GuiSlider* control, QSlider* slider) :
    m_Callback(callback),
    m_Control(control),
    m_Slider(slider)
{
    if (slider == nullptr)
        return;
    connect(slider, &QSlider::valueChanged, this, &SliderCallbackQObject::valueChanged);
    connect(slider, &QSlider::sliderPressed, this, &SliderCallbackQObject::mousePressed);
    connect(slider, &QSlider::sliderReleased, this, &SliderCallbackQObject::mouseReleased);
    slider->installEventFilter(this);
}

bool SliderCallbackQObject::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick || watched != m_Slider || !m_Control->HasDefaultValue())
        return false;
    // QSlider signals only a real change, so a double click at the default value reports nothing.
    m_Slider->setValue(m_Control->GetDefaultValue());
    // Consumes the double click, so the slider does not also handle it as a press.
    return true;
}

void SliderCallbackQObject::valueChanged(int)
{
    if (m_Callback != nullptr)
        m_Callback->OnValueChanged(m_Control);
}

void SliderCallbackQObject::mousePressed()
{
    if (m_Callback != nullptr)
        m_Callback->OnMousePressed(m_Control);
}

void SliderCallbackQObject::mouseReleased()
{
    if (m_Callback != nullptr)
        m_Callback->OnMouseReleased(m_Control);
}
