// SliderCallbackQObject: the signal bridge of a slider: the QSlider's value changes,
// presses and releases become calls of the SliderCallback (a null callback hears
// nothing). As the slider's event filter it turns a double click into the slider's
// default value, when it has one (the callback then hears the change).
#pragma once

#include <QObject>
#include <QPointer>
#include <QSlider>

class GuiSlider;
class SliderCallback;

class SliderCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // slider: null when the control's widget is no QSlider; nothing is connected then.
    SliderCallbackQObject(SliderCallback* callback, GuiSlider* control, QSlider* slider);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void valueChanged(int value);
    void mousePressed();
    void mouseReleased();

private:
    SliderCallback* m_Callback;
    GuiSlider* m_Control;
    QPointer<QSlider> m_Slider;
};
