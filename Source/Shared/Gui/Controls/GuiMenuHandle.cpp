/*
 * Keeps the QPointer on the heap, so the header needs no Qt include, and gives each copy a new
 * guard on the same menu.
 */
#include "Gui/Controls/GuiMenuHandle.h"

#include <QMenu>
#include <QPointer>

GuiMenuHandle::GuiMenuHandle() : m_Guard(new QPointer<QMenu>())
{
}

GuiMenuHandle::GuiMenuHandle(QMenu* menu) : m_Guard(new QPointer<QMenu>(menu))
{
}

GuiMenuHandle::GuiMenuHandle(const GuiMenuHandle& other) : m_Guard(new QPointer<QMenu>(other.Get()))
{
}

GuiMenuHandle& GuiMenuHandle::operator=(const GuiMenuHandle& other)
{
    if (this != &other)
    {
        // Made before the old guard is deleted, so a failed allocation leaves the handle
        // unchanged.
        QPointer<QMenu>* guard = new QPointer<QMenu>(other.Get());
        delete m_Guard;
        m_Guard = guard;
    }
    return *this;
}

GuiMenuHandle::~GuiMenuHandle()
{
    delete m_Guard;
}

QMenu* GuiMenuHandle::Get() const
{
    return m_Guard->data();
}
