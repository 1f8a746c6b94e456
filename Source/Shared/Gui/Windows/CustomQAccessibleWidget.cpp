/*
 * Presents a widget to assistive technology as a single element: each query for text or place is
 * passed on to the provider at that moment, and nothing is cached here. The provider must
 * therefore stay valid as long as this interface is queried.
 */
#include "Gui/Windows/CustomQAccessibleWidget.h"

#include "Gui/Drawing/GuiRect.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/AccessibilityProvider.h"

const char AccessibilityProvider::kPropertyName[] = "KelAccessible";

namespace {

const char kActionText[] = "ActionText";

} // namespace

// The role handed to the base class does not show, because role() is overridden and answers
// Window.
CustomQAccessibleWidget::CustomQAccessibleWidget(QWidget* widget, AccessibilityProvider* provider) :
    QAccessibleWidget(widget, QAccessible::Client),
    m_Provider(provider)
{
}

int CustomQAccessibleWidget::childCount() const
{
    // Zero keeps the widget's real child widgets from being reported as children.
    return 0;
}

QString CustomQAccessibleWidget::text(QAccessible::Text kind) const
{
    switch (kind)
    {
        case QAccessible::Name:
        case QAccessible::Value: return ToQString(m_Provider->GetAccessibleName());
        case QAccessible::Description:
        case QAccessible::Help:
        case QAccessible::UserText: return ToQString(m_Provider->GetAccessibleDescription());
        default: return QString();
    }
}

QRect CustomQAccessibleWidget::rect() const
{
    return ToQRect(m_Provider->GetAccessibleRect());
}

QAccessible::Role CustomQAccessibleWidget::role() const
{
    return QAccessible::Window;
}

QString CustomQAccessibleWidget::localizedActionName(const QString&) const
{
    return QString::fromLatin1(kActionText);
}

QString CustomQAccessibleWidget::localizedActionDescription(const QString&) const
{
    return QString::fromLatin1(kActionText);
}
