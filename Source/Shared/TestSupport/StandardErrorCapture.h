#pragma once

#include <string>

namespace TestSupport {

// Sends file descriptor 2 into a file of the temporary folder while alive;
// Text() restores standard error and returns everything written meanwhile.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Text();

private:
    void Restore();

    std::string m_Path;
    int m_Saved = -1;
};

} // namespace TestSupport
