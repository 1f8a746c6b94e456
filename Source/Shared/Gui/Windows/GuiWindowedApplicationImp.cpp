/*
 * Holds the ApplicationQObject; constructor and destructor are defined here, where the owned type
 * is complete for deletion.
 */
#include "Gui/Windows/GuiWindowedApplicationImp.h"

#include "Gui/Windows/ApplicationQObject.h"

GuiWindowedApplicationImp::GuiWindowedApplicationImp() = default;

GuiWindowedApplicationImp::~GuiWindowedApplicationImp() = default;

void GuiWindowedApplicationImp::SetApplicationQObject(ApplicationQObject* object)
{
    m_ApplicationQObject.Reset(object);
}
