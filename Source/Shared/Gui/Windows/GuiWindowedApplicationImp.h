// The implementation part of GuiWindowedApplication: the ApplicationQObject made by the
// single-instance step (none before it, none for a program without single instance).
#pragma once

#include "Utils/TOwnedPtr.h"

class ApplicationQObject;

class GuiWindowedApplicationImp
{
public:
    GuiWindowedApplicationImp();
    ~GuiWindowedApplicationImp();
    GuiWindowedApplicationImp(const GuiWindowedApplicationImp&) = delete;
    GuiWindowedApplicationImp& operator=(const GuiWindowedApplicationImp&) = delete;

    ApplicationQObject* GetApplicationQObject() const { return m_ApplicationQObject.Get(); }
    // Takes ownership, freeing the one held before.
    void SetApplicationQObject(ApplicationQObject* object);

private:
    TOwnedPtr<ApplicationQObject> m_ApplicationQObject;
};
