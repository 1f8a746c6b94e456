// CustomQAccessibleWidget: the accessibility interface of a widget that carries an
// AccessibilityProvider: one leaf whose texts and place come from the provider.
#pragma once

#include <QAccessibleWidget>

class AccessibilityProvider;

class CustomQAccessibleWidget : public QAccessibleWidget
{
public:
    // Neither is owned.
    CustomQAccessibleWidget(QWidget* widget, AccessibilityProvider* provider);

    int childCount() const override;
    // Name and value: the provider's name; description, help and user text: its
    // description; any other kind: empty.
    QString text(QAccessible::Text kind) const override;
    // The provider's rectangle with Qt's inclusive corners.
    QRect rect() const override;
    QAccessible::Role role() const override;
    // "ActionText" for every action: Qt 5's two action texts.
    QString localizedActionName(const QString& action) const override;
    QString localizedActionDescription(const QString& action) const override;

private:
    AccessibilityProvider* m_Provider;
};
