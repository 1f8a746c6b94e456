/*
 * Adds the Qt application to GuiApplication through an implementation object, which is built after
 * the base from the base's m_Info and dropped in the destructor body, before the base is
 * destroyed.
 */
#include "Gui/Drawing/GuiDrawingApplication.h"

#include "Gui/Drawing/GuiDrawingApplicationImp.h"

GuiDrawingApplication::GuiDrawingApplication(const GuiApplicationInfo& info, int argc, char** argv) :
    GuiApplication(info, argc, argv),
    m_Imp(new GuiDrawingApplicationImp(m_Info, argc, argv))
{
}

GuiDrawingApplication::~GuiDrawingApplication()
{
    // The Qt application goes before the services of the base.
    m_Imp.Reset(nullptr);
}

GuiDrawingApplication* GuiDrawingApplication::GetInstance()
{
    // The cast gives null for an application object of another type.
    return dynamic_cast<GuiDrawingApplication*>(GuiApplication::GetInstance());
}

QCoreApplication* GuiDrawingApplication::GetOwnQtApplication() const
{
    return m_Imp.Get()->GetQtApplication();
}
