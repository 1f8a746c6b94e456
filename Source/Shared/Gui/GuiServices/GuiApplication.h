// GuiApplication: the one application object of a program, and the static services any
// code may call whether or not the object exists (instance, names, bundle, versions, user).
#pragma once

#include "Gui/GuiServices/ApplicationBundle.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/GuiApplicationInfo.h"

class GuiApplication
{
public:
    GuiApplication(const GuiApplicationInfo& info, int argumentCount, char** arguments);
    virtual ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    const GuiApplicationInfo& GetInfo() const { return m_Info; }

    // The application object, or null.
    static GuiApplication* GetInstance();

    // The running application's names; empty without an application object.
    static Kel::String GetCompanyName();
    static Kel::String GetShortProductName();
    static Kel::String GetProductName();
    static Kel::String GetAlternateProductName();

    // The folder that holds the program's bundle; not set when unknown.
    static DiskFolder GetApplicationParentFolder();

    // The bundle of the application's identifier when there is one, else the main bundle.
    static const ApplicationBundle* GetApplicationBundle();
    static const ApplicationBundle* GetMainBundle();
    static void GetBundleVersionNumbers(int& major, int& minor, int& revision, int& build,
                                        const ApplicationBundle* bundle = nullptr);
    static void GetDefaultVersionNumbers(int& major, int& minor, int& revision, int& build);
    static int GetBundleVersionCode(const ApplicationBundle* bundle = nullptr);
    static Kel::String GetBundleVersionString(bool withBuild, const ApplicationBundle* bundle = nullptr);
    static Kel::String GetShortVersionString(const ApplicationBundle* bundle = nullptr);
    static Kel::String GetBuiltInVersionString(bool withBuild);
    // The short version text of given numbers.
    static Kel::String MakeShortVersionString(int major, int minor, int revision);

    static bool UsesMetricUnits();
    static bool UsesUSUnits() { return !UsesMetricUnits(); }
    // The user's full name when the system has one (name unchanged otherwise); always true.
    static bool GetCurrentUserName(Kel::String& name);

protected:
    GuiApplicationInfo m_Info;
    int m_ArgumentCount;
    char** m_Arguments;

private:
    static GuiApplication* s_Instance;
};
