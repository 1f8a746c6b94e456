// AccessibilityProvider: what a widget whose content the framework draws itself tells
// screen readers. Its owner stores a pointer to it in the widget's dynamic property
// "KelAccessible" as an untyped pointer (QVariant::fromValue<void*>); the provider must
// outlive the widget's accessibility interface. Not deleted through this type.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"

class AccessibilityProvider
{
public:
    virtual Kel::String GetAccessibleDescription() = 0;
    virtual Kel::String GetAccessibleName() = 0;
    // Screen coordinates; right and bottom exclusive.
    virtual GuiRect GetAccessibleRect() = 0;

    // The dynamic property that holds the pointer.
    static const char kPropertyName[];

protected:
    ~AccessibilityProvider() = default;
};
