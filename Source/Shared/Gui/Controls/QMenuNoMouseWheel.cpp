/*
 * Diverts the application's wheel events to this menu, from construction until the destructor or
 * an earlier RemoveApplicationFilter call takes the filter away.
 */
#include "Gui/Controls/QMenuNoMouseWheel.h"

#include <QCoreApplication>
#include <QWheelEvent>

QMenuNoMouseWheel::QMenuNoMouseWheel(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    if (QCoreApplication* application = QCoreApplication::instance())
    {
        application->installEventFilter(this);
        m_Filtering = true;
    }
}

QMenuNoMouseWheel::~QMenuNoMouseWheel()
{
    RemoveApplicationFilter();
}

bool QMenuNoMouseWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel)
    {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Accepted after the handler, which may have ignored the event; Qt offers an ignored wheel
        // event to the parent widget.
        event->accept();
        return true;
    }
    return QMenu::eventFilter(watched, event);
}

void QMenuNoMouseWheel::RemoveApplicationFilter()
{
    if (!m_Filtering)
        return;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_Filtering = false;
}
