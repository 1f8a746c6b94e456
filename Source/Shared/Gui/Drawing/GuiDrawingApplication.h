// GuiDrawingApplication: the application object's link that makes the Qt application.
// Built in main before any window: it makes a QtSingleApplication when the description
// asks for a single instance (so the program can tell at once whether another copy
// runs), a QApplication otherwise, or adopts the Qt application that already exists;
// either way the Fusion style is set. What it made it deletes with itself, before the
// services of GuiApplication go.
#pragma once

#include "Gui/GuiServices/GuiApplication.h"
#include "Utils/TOwnedPtr.h"

class GuiDrawingApplicationImp;
class QCoreApplication;

class GuiDrawingApplication : public GuiApplication
{
public:
    // A null argv gives Qt one argument, "DummyStringNotActuallyUsed". A Qt application
    // made here is named after the description: its application name is the product
    // name, its desktop file name the application id.
    GuiDrawingApplication(const GuiApplicationInfo& info, int argc, char** argv);
    ~GuiDrawingApplication() override;

    // The application object when it is a GuiDrawingApplication, else null.
    static GuiDrawingApplication* GetInstance();

    virtual int Reserved23() { return 0; }

    // The Qt application this object made; null when it adopted one.
    QCoreApplication* GetOwnQtApplication() const;

private:
    TOwnedPtr<GuiDrawingApplicationImp> m_Imp;
};
