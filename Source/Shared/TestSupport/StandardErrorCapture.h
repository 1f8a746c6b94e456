#pragma once

#include <string>

namespace TestSupport {

// Sends file descriptor 2 (or 1, standard output, when asked) into a file of
// the temporary folder while alive; Text() restores the descriptor and returns
// everything written to it meanwhile.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(int descriptor = 2);
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Text();

private:
    void Restore();

    std::string m_Path;
    int m_Descriptor;
    int m_Saved = -1;
};

} // namespace TestSupport
