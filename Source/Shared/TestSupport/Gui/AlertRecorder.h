// AlertRecorder: stands in for the foundation's alert presenter while it lives, as
// the person who reads the alerts: keeps each alert as "title|text" and lets every
// assertion continue. The presenter before it is put back when it goes.
#pragma once

#include "Platform/PlatformAlert.h"

#include <string>
#include <vector>

namespace TestSupport {

class AlertRecorder : public Platform::AlertPresenter
{
public:
    AlertRecorder() : m_Previous(Platform::SetAlertPresenter(this)) {}
    ~AlertRecorder() override { Platform::SetAlertPresenter(m_Previous); }
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    void ShowMessage(const std::string& title, const std::string& text) override
    {
        m_Shown.push_back(title + "|" + text);
    }
    Platform::AssertionAnswer AskAssertion(const std::string& title, const std::string& text) override
    {
        m_Shown.push_back(title + "|" + text);
        return Platform::AssertionAnswer::CONTINUE;
    }
    const std::vector<std::string>& Shown() const { return m_Shown; }

private:
    Platform::AlertPresenter* m_Previous;
    std::vector<std::string> m_Shown;
};

} // namespace TestSupport
