/*
 * Forwards the tab widget's new current index unchanged, including -1 when no tab is left.
 */
#include "Gui/Controls/TabControlSignalTargetQObject.h"

#include "Gui/Controls/TabControl.h"

void TabControlSignalTargetQObject::tabChanged(int index)
{
    m_Owner->OnTabChanged(index);
}
