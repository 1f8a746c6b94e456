// DialogResponder: answers every modal window that is not one of the framework's alerts
// (dialogs run with exec, QDialog subclasses of any kind). See ModalResponder.h.
#pragma once

#include "TestSupport/Gui/ModalResponder.h"

namespace TestSupport {

class DialogResponder : public ModalResponder
{
public:
    bool Handles(const QWidget* modal) const override;
};

} // namespace TestSupport
