// The form loader's QUiLoader: it makes the classes of the form-widget table
// (FormWidgetClasses.h) in place of Qt's and, when asked, lets the one-form hook
// (FormWidgetFactory.h) make or watch the widgets. Layouts, actions and everything
// else are Qt's. One loader serves one load.
#pragma once

#include <QUiLoader>

namespace QtWindowResourceLoader {

class KelQUiLoader : public QUiLoader
{
    Q_OBJECT

public:
    // useHook: the installed hook takes part in this load.
    explicit KelQUiLoader(bool useHook);

    // Every widget made from the table, and every one the hook makes, gets the name.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;

private:
    bool m_UseHook;
};

} // namespace QtWindowResourceLoader
