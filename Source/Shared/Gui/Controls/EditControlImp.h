// EditControlImp: the Qt side of an EditControl: its callback and the signal bridge
// made for it (none without callback or without a text widget). The bridge calls the
// callback through this part, which keeps it quiet while the program sets the text:
// a plain-text edit may signal more than once for one new text, and the control tells
// the callback of it once itself.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/EditboxCallbackQObject.h"
#include "Utils/TOwnedPtr.h"

class EditControl;

class EditControlImp : private EditControlCallback
{
public:
    explicit EditControlImp(EditControl* control) : m_Control(control) {}
    EditControlImp(const EditControlImp&) = delete;
    EditControlImp& operator=(const EditControlImp&) = delete;

    // Replaces the bridge by one over the edit (null: none).
    void Connect(EditControlCallback* callback, QObject* edit, bool plainText);
    // Null when the control has no bridge.
    EditControlCallback* GetCallback() const { return m_Bridge.Get() != nullptr ? m_Callback : nullptr; }

    // While one lives, the bridge's reports are dropped.
    class Quiet
    {
    public:
        explicit Quiet(EditControlImp& imp) : m_Imp(imp), m_Was(imp.m_Quiet) { imp.m_Quiet = true; }
        ~Quiet() { m_Imp.m_Quiet = m_Was; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        EditControlImp& m_Imp;
        bool m_Was;
    };

private:
    void OnTextChanged(EditControl* control) override;
    void OnReturnPressed(EditControl* control) override;

    EditControl* m_Control;
    EditControlCallback* m_Callback = nullptr;
    bool m_Quiet = false;
    TOwnedPtr<EditboxCallbackQObject> m_Bridge;
};
