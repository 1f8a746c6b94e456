// AlertResponder: answers the framework's alerts (class MacAlertQWidget: the window
// layer's questions and notices, and the foundation's alerts while an application
// runs). See ModalResponder.h.
#pragma once

#include "TestSupport/Gui/ModalResponder.h"

namespace TestSupport {

class AlertResponder : public ModalResponder
{
public:
    // The class of the framework's alert.
    static constexpr const char* kAlertClass = "MacAlertQWidget";

    bool Handles(const QWidget* modal) const override;

    // Queues an answer that clicks the button with that text ('&' left out).
    void AnswerWith(const QString& buttonText) { Answer().Click(Control::Text(buttonText)); }
    // Queues an answer that presses the key.
    void AnswerWithKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Answer().Press(key, modifiers); }

    // Each alert seen as "heading|message|button,button", the buttons as shown.
    std::vector<std::string> Lines() const;
};

} // namespace TestSupport
