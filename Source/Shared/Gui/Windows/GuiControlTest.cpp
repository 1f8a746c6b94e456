/*
 * Keeps one process-wide factory for test interfaces and falls back to the base class, whose
 * operations do nothing.
 */
#include "Gui/Windows/GuiControlTest.h"

namespace {

GuiControlTestFactory& Factory()
{
    static GuiControlTestFactory factory = nullptr;
    return factory;
}

} // namespace

void SetGuiControlTestFactory(GuiControlTestFactory factory)
{
    Factory() = factory;
}

GuiControlTest* CreateGuiControlTest(QWidget* widget)
{
    return Factory() ? Factory()(widget) : new GuiControlTest();
}
