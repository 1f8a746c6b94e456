/*
 * Keeps the table from form class names to widget makers, searched row by row. It is built with
 * its three default rows on first use, by a registration or a lookup, so a registered row can
 * replace a default whatever the order of calls.
 */
#include "Gui/Windows/FormWidgetClasses.h"

#include "Gui/Windows/KelQDialog.h"

#include <QHeaderView>
#include <QTabBar>
#include <utility>
#include <vector>

namespace {

struct FormWidgetClass
{
    QString className;
    FormWidgetMaker maker;
};

std::vector<FormWidgetClass>& GetFormWidgetClasses()
{
    static std::vector<FormWidgetClass> classes = {
        {QStringLiteral("QHeaderView"),
         [](QWidget* parent) -> QWidget* { return new QHeaderView(Qt::Vertical, parent); }},
        {QStringLiteral("QTabBar"), [](QWidget* parent) -> QWidget* { return new QTabBar(parent); }},
        {QStringLiteral("QDialog"), [](QWidget* parent) -> QWidget* { return new KelQDialog(parent); }},
    };
    return classes;
}

} // namespace

void RegisterFormWidgetClass(const QString& className, FormWidgetMaker maker)
{
    for (FormWidgetClass& row : GetFormWidgetClasses())
        if (row.className == className)
        {
            // Replaced in place, so each name keeps a single row and the lookup can stop at its
            // first match.
            row.maker = maker;
            return;
        }
    GetFormWidgetClasses().push_back({className, maker});
}

FormWidgetMaker FindFormWidgetClass(const QString& className)
{
    for (const FormWidgetClass& row : GetFormWidgetClasses())
        if (row.className == className)
            return row.maker;
    return nullptr;
}
