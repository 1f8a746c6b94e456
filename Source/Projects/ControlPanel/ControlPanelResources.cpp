#include "Projects/ControlPanel/ControlPanelResources.h"

#include <QtGlobal>

// Outside any namespace, as the macro requires.
void RegisterControlPanelResources()
{
    Q_INIT_RESOURCE(ControlPanel);
}

void RegisterAuthResources()
{
    Q_INIT_RESOURCE(Auth);
}
