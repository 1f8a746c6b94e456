// The implementation part of GuiDrawingApplication: the Qt application it made and the
// argument count Qt keeps a reference to for the application's whole life.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <QCoreApplication>

struct GuiApplicationInfo;

class GuiDrawingApplicationImp
{
public:
    // The text Qt is given as the program's only argument when the caller has none.
    static const char kDummyArgument[];

    GuiDrawingApplicationImp(const GuiApplicationInfo& info, int argc, char** argv);
    GuiDrawingApplicationImp(const GuiDrawingApplicationImp&) = delete;
    GuiDrawingApplicationImp& operator=(const GuiDrawingApplicationImp&) = delete;

    QCoreApplication* GetQtApplication() const { return m_QtApplication.Get(); }

private:
    int m_ArgumentCount;
    TOwnedPtr<QCoreApplication> m_QtApplication;
};
