// GuiAbstractSpinBox: the common base of the spin-box controls over a form's spin box.
// The owner hears through its SpinBoxCallback of value changes the user makes (and of
// values clamped by a new range) and may take over the text of the framework's spin-box
// widgets (GuiSpinBoxQWidget, GuiDoubleSpinBoxQWidget); over a plain QSpinBox nothing is
// reported. A focus-in selects the whole text. GUI thread only.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Utils/TOwnedPtr.h"

class QAbstractSpinBox;
class SpinBoxCallback;
class SpinBoxCallbackQObject;

class GuiAbstractSpinBox : public GuiControlWindow
{
public:
    // callback: null allowed; the bridge is made anyway.
    GuiAbstractSpinBox(GuiWindow* parent, SpinBoxCallback* callback, const ControlId& id);
    ~GuiAbstractSpinBox() override;

    // Null without widget or for a widget of another class.
    QAbstractSpinBox* GetQAbstractSpinBox();
    void SetKeyboardTracking(bool on);

    void OnFocusIn() override;

private:
    TOwnedPtr<SpinBoxCallbackQObject> m_Bridge;
};
