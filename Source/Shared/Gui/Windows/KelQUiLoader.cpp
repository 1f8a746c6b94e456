/*
 * Makes each widget of a form by asking, in turn, the hook, the form-widget table and Qt, and
 * stops at the first that delivers one.
 */
#include "Gui/Windows/KelQUiLoader.h"

#include "Gui/Windows/FormWidgetClasses.h"
#include "Gui/Windows/FormWidgetFactory.h"

#include <QWidget>

namespace QtWindowResourceLoader {

KelQUiLoader::KelQUiLoader(bool useHook) : m_UseHook(useHook)
{
}

QWidget* KelQUiLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    // The shared pointer keeps the hook alive until this call ends.
    const std::shared_ptr<FormWidgetFactory> hook = m_UseHook ? GetFormWidgetFactory() : nullptr;
    if (hook)
        if (QWidget* made = hook->CreateWidget(className, parent, name))
        {
            made->setObjectName(name);
            return made;
        }

    QWidget* widget = nullptr;
    if (FormWidgetMaker maker = FindFormWidgetClass(className))
        widget = maker(parent);
    if (widget != nullptr)
        widget->setObjectName(name);
    else
        widget = QUiLoader::createWidget(className, parent, name);

    // Reached only when the hook made nothing itself; its own widgets are not reported back to it.
    if (hook && widget != nullptr)
        hook->OnWidgetCreated(widget, className);
    return widget;
}

} // namespace QtWindowResourceLoader
