/*
 * Negates AlertResponder's class test, so a modal window matches just one of them.
 */
#include "TestSupport/Gui/DialogResponder.h"

#include "TestSupport/Gui/AlertResponder.h"

namespace TestSupport {

bool DialogResponder::Handles(const QWidget* modal) const
{
    return !modal->inherits(AlertResponder::kAlertClass);
}

} // namespace TestSupport
