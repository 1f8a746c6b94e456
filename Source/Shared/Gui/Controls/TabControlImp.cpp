#include "Gui/Controls/TabControlImp.h"

#include "Gui/Controls/TabControl.h"
#include "Gui/Controls/TabControlSignalTargetQObject.h"

#include <QTabWidget>

TabControlImp::TabControlImp(TabControl* owner, bool keepExistingTabs) : m_Owner(owner)
{
    QTabWidget* tabs = m_Owner->GetQTabWidget();
    if (tabs == nullptr)
        return;
    // Before the target is connected: emptying the designed tabs is no user's change.
    if (!keepExistingTabs)
        tabs->clear();
    m_SignalTarget.Reset(new TabControlSignalTargetQObject(m_Owner));
    QObject::connect(tabs, &QTabWidget::currentChanged, m_SignalTarget.Get(),
                     &TabControlSignalTargetQObject::tabChanged);
}

TabControlImp::~TabControlImp() = default;
