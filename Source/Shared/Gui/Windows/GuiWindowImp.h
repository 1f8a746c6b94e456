// GuiWindowImp: the Qt side of a GuiWindow: the guarded widget, whether the window owns
// it, and the control cache. Only GuiWindow uses it.
#pragma once

#include "Gui/Windows/ControlId.h"
#include "Gui/Windows/GuiControlCache.h"

#include <QPointer>
#include <QWidget>

class GuiWindowImp
{
public:
    GuiWindowImp() = default;
    // Clears the cache; an owned widget is hidden, and deleted when it has no parent.
    ~GuiWindowImp();
    GuiWindowImp(const GuiWindowImp&) = delete;
    GuiWindowImp& operator=(const GuiWindowImp&) = delete;

    QWidget* GetWidget() const { return m_Widget.data(); }
    // Deletes the current widget when owned and parentless (and not the new one).
    void SetWidget(QWidget* widget);
    void SetOwnsWidget(bool owns) { m_OwnsWidget = owns; }

    // The control of the widget's form; null when not found or without widget.
    QWidget* FindControlWidget(const ControlId& id);
    GuiControlCache& GetControlCache() { return m_ControlCache; }

private:
    void DeleteOwnedParentlessWidget();

    QPointer<QWidget> m_Widget;
    bool m_OwnsWidget = false;
    GuiControlCache m_ControlCache;
};
