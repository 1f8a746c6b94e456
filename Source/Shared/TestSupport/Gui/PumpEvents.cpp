#include "TestSupport/Gui/PumpEvents.h"

#include <QCoreApplication>
#include <QEvent>

namespace TestSupport {

void PumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A nested loop leaves the deletions to the loop that was running when they were
    // asked for; a test that waits inside one still sees the objects go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace TestSupport
