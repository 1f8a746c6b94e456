// EditControlImp: the Qt side of an EditControl: its callback and the signal bridge
// made for it (none without callback or without a text widget).
#pragma once

#include "Gui/Windows/EditboxCallbackQObject.h"
#include "Utils/TOwnedPtr.h"

class EditControl;
class EditControlCallback;

class EditControlImp
{
public:
    explicit EditControlImp(EditControl* control) : m_Control(control) {}
    EditControlImp(const EditControlImp&) = delete;
    EditControlImp& operator=(const EditControlImp&) = delete;

    // Replaces the bridge by one over the edit (null: none).
    void Connect(EditControlCallback* callback, QObject* edit, bool plainText);
    // Null when the control has no bridge.
    EditControlCallback* GetCallback() const { return m_Bridge.Get() != nullptr ? m_Callback : nullptr; }

private:
    EditControl* m_Control;
    EditControlCallback* m_Callback = nullptr;
    TOwnedPtr<EditboxCallbackQObject> m_Bridge;
};
