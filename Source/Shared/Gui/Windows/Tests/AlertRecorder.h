// Answers the foundation's alerts for the tests and keeps each as "title|text".
#pragma once

#include "Platform/PlatformAlert.h"

#include <string>
#include <vector>

class AlertRecorder : public Platform::AlertPresenter
{
public:
    // Takes over as presenter on construction and remembers the one it displaced. The destructor
    // puts that one back, so nested presenters must end in the reverse order of their creation.
    AlertRecorder() : m_Previous(Platform::SetAlertPresenter(this)) {}
    ~AlertRecorder() override { Platform::SetAlertPresenter(m_Previous); }
    // A copy would restore the previous presenter a second time.
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    void ShowMessage(const std::string& title, const std::string& text) override
    {
        m_Shown.push_back(title + "|" + text);
    }
    Platform::AssertionAnswer AskAssertion(const std::string& title, const std::string& text) override
    {
        m_Shown.push_back(title + "|" + text);
        // Lets the code after a failed assertion run on, without waiting for anybody.
        return Platform::AssertionAnswer::CONTINUE;
    }
    const std::vector<std::string>& Shown() const { return m_Shown; }

private:
    Platform::AlertPresenter* m_Previous;
    std::vector<std::string> m_Shown;
};
