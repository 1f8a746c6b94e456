#include "Gui/GuiServices/GuiApplication.h"

GuiApplication* GuiApplication::s_Instance = nullptr;

GuiApplication::GuiApplication(const GuiApplicationInfo& info, int argumentCount, char** arguments)
    : m_Info(info), m_ArgumentCount(argumentCount), m_Arguments(arguments)
{
    s_Instance = this;
}

GuiApplication::~GuiApplication()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

GuiApplication* GuiApplication::GetInstance()
{
    return s_Instance;
}
