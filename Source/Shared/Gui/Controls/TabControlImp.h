// TabControlImp: the Qt side of a TabControl: empties the form's designed tabs unless
// asked to keep them, and owns the signal target that carries the tab widget's
// currentChanged(int) to the control. Without tab widget there is no target.
#pragma once

#include "Utils/TOwnedPtr.h"

class TabControl;
class TabControlSignalTargetQObject;

class TabControlImp
{
public:
    TabControlImp(TabControl* owner, bool keepExistingTabs);
    ~TabControlImp();
    TabControlImp(const TabControlImp&) = delete;
    TabControlImp& operator=(const TabControlImp&) = delete;

    // Null when the control had no tab widget when it was made.
    TabControlSignalTargetQObject* GetSignalTarget() const { return m_SignalTarget.Get(); }

private:
    TabControl* m_Owner;
    TOwnedPtr<TabControlSignalTargetQObject> m_SignalTarget;
};
