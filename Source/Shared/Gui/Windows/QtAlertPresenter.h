// QtAlertPresenter: shows the foundation's alerts in the framework's alert
// (MacAlertQWidget) while the windowed application runs. On the GUI thread the title is
// the heading and the text the message: a message has one OK button; an assertion asks
// "Suppress" (the default), "Debug" or "Continue", and closing it otherwise answers
// "Continue". From any other thread the alert goes to the presenter installed before
// (standard error unless a program replaced it): no widget is made off the GUI thread.
// It installs itself for its lifetime and puts the earlier presenter back.
#pragma once

#include "Platform/PlatformAlert.h"

class QtAlertPresenter : public Platform::AlertPresenter
{
public:
    QtAlertPresenter();
    ~QtAlertPresenter() override;
    QtAlertPresenter(const QtAlertPresenter&) = delete;
    QtAlertPresenter& operator=(const QtAlertPresenter&) = delete;

    void ShowMessage(const std::string& title, const std::string& text) override;
    Platform::AssertionAnswer AskAssertion(const std::string& title, const std::string& text) override;

private:
    Platform::AlertPresenter* m_Previous;
};
