// A windowed application for the tests: it renders every call it receives as a line of
// text, and its answers (OnInit, OnIdle, CanQuit) are set by the test.
#pragma once

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Utils/KelStringList.h"

#include <functional>
#include <string>
#include <vector>

// The overridden hooks add their line to m_Calls in the order the framework calls them, so a test
// can compare the whole sequence at once.
class RecordingApplication : public GuiWindowedApplication
{
public:
    static constexpr const wchar_t* kShortName = L"QV Windows Test";

    // Static because the info is needed to construct the application, before there is an object to
    // ask.
    static GuiApplicationInfo MakeInfo(bool singleInstance, const wchar_t* styleSheet = L"")
    {
        GuiApplicationInfo info(L"Vorn", kShortName, L"QV Windows", L"", L"Preferences", L"org.example.WindowsTest",
                                styleSheet);
        info.m_SingleInstance = singleInstance;
        return info;
    }

    explicit RecordingApplication(const GuiApplicationInfo& info, int argc = 0, char** argv = nullptr) :
        GuiWindowedApplication(info, argc, argv)
    {
    }

    // Every call so far, one line each.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    // Forgets the lines only; the answers set by the test stay in force.
    void ClearCalls() { m_Calls.clear(); }

    // What OnInit does besides recording; true when unset.
    void SetOnInit(std::function<bool()> onInit) { m_OnInit = std::move(onInit); }
    // OnIdle answers true while its count is below this.
    void SetIdleCallsWanted(int count) { m_IdleCallsWanted = count; }
    void SetCanQuit(bool canQuit) { m_CanQuit = canQuit; }

    void PreInit() override { Record("PreInit"); }
    bool OnInit() override
    {
        // Recorded before the test's function runs, so calls which that function sets off appear
        // after this line.
        Record("OnInit");
        return m_OnInit ? m_OnInit() : true;
    }
    void OnExit(int exitCode) override { Record("OnExit " + std::to_string(exitCode)); }
    bool OnIdle(int idleCalls) override
    {
        Record("OnIdle " + std::to_string(idleCalls));
        // The argument counts from 0. With 3 wanted, 0 and 1 answer true and 2 answers false; with
        // the default 0 the first call already answers false.
        return idleCalls + 1 < m_IdleCallsWanted;
    }
    void HandleCommandLine(const Kel::StringList& arguments) override
    {
        // The first argument follows a space and later ones a bar, as in "HandleCommandLine a|b";
        // without arguments the bare name is recorded.
        std::string line = "HandleCommandLine";
        for (size_t i = 0; i < arguments.GetCount(); ++i)
            line += (i == 0 ? " " : "|") + ToQString(arguments.GetAt(i)).toStdString();
        Record(line);
    }
    bool CanQuit() override
    {
        Record("CanQuit");
        return m_CanQuit;
    }
    void OpenFiles(const std::vector<DiskFile>& files) override { RecordFiles("OpenFiles", files); }
    void HandleFileListEvent(const std::vector<DiskFile>& files) override { RecordFiles("HandleFileListEvent", files); }
    void OnApplicationActivated() override { Record("Activated"); }
    void OnApplicationDeactivated() override { Record("Deactivated"); }

private:
    void Record(const std::string& line) { m_Calls.push_back(line); }
    void RecordFiles(const std::string& name, const std::vector<DiskFile>& files)
    {
        // Paths are added in the order given, with a space before each; an empty list leaves just
        // the name.
        std::string line = name;
        for (const DiskFile& file : files)
            line += " " + ToQString(file.GetPath()).toStdString();
        Record(line);
    }

    std::vector<std::string> m_Calls;
    // May be empty, so OnInit tests it first: calling an empty std::function would throw.
    std::function<bool()> m_OnInit;
    int m_IdleCallsWanted = 0;
    bool m_CanQuit = true;
};
