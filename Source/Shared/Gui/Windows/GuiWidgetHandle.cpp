/*
 * Keeps one heap-allocated QPointer per handle, which lets the header do with forward
 * declarations; copying and assigning pass on the widget, not the guard.
 */
#include "Gui/Windows/GuiWidgetHandle.h"

#include <QPointer>
#include <QWidget>

GuiWidgetHandle::GuiWidgetHandle() : m_Guard(new QPointer<QWidget>())
{
}

GuiWidgetHandle::GuiWidgetHandle(QWidget* widget) : m_Guard(new QPointer<QWidget>(widget))
{
}

GuiWidgetHandle::GuiWidgetHandle(const GuiWidgetHandle& other) : m_Guard(new QPointer<QWidget>(other.Get()))
{
}

GuiWidgetHandle& GuiWidgetHandle::operator=(const GuiWidgetHandle& other)
{
    if (this != &other)
        *m_Guard = other.Get();
    return *this;
}

GuiWidgetHandle::~GuiWidgetHandle()
{
    // Frees the guard only; the widget is not owned.
    delete m_Guard;
}

QWidget* GuiWidgetHandle::Get() const
{
    return m_Guard->data();
}
