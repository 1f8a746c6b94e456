// The one-form hook of the form loader: an object that may make widgets of the next
// form itself and hears of the widgets made and of the end of the load. The loader
// keeps only a weak reference and forgets it after each form it loads, so a hook
// serves one form; while the hook's owner keeps it alive it takes part. Nothing in
// this system installs one. GUI thread only.
#pragma once

#include <QString>
#include <memory>

class QWidget;

class FormWidgetFactory
{
public:
    virtual ~FormWidgetFactory() {}
    // A widget for the class, made with the parent; null lets the loader make it.
    virtual QWidget* CreateWidget(const QString& className, QWidget* parent, const QString& name) = 0;
    // A widget the loader made (not one this hook made).
    virtual void OnWidgetCreated(QWidget* widget, const QString& className) = 0;
    // The form was read.
    virtual void OnFormLoaded() = 0;
};

// Installs the hook for the next form loaded (weakly: the caller keeps it alive).
void SetFormWidgetFactory(const std::shared_ptr<FormWidgetFactory>& factory);
// The hook while it is installed and alive; else null.
std::shared_ptr<FormWidgetFactory> GetFormWidgetFactory();
void ForgetFormWidgetFactory();
