/*
 * Holds the form hook in one process-wide weak pointer; callers get a shared pointer that keeps it
 * alive while they use it.
 */
#include "Gui/Windows/FormWidgetFactory.h"

namespace {

std::weak_ptr<FormWidgetFactory>& GetHook()
{
    static std::weak_ptr<FormWidgetFactory> hook;
    return hook;
}

} // namespace

void SetFormWidgetFactory(const std::shared_ptr<FormWidgetFactory>& factory)
{
    GetHook() = factory;
}

std::shared_ptr<FormWidgetFactory> GetFormWidgetFactory()
{
    return GetHook().lock();
}

void ForgetFormWidgetFactory()
{
    GetHook().reset();
}
