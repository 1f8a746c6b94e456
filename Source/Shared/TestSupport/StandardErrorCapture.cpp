#include "TestSupport/StandardErrorCapture.h"

#include "TestSupport/TempEnv.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace TestSupport {

namespace {

int g_CaptureNumber = 0;

std::string CaptureFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

} // namespace

StandardErrorCapture::StandardErrorCapture() :
    m_Path(CaptureFolder() + "/stderr-capture-" + std::to_string(::getpid()) + "-" + std::to_string(++g_CaptureNumber) +
           ".txt")
{
    std::fflush(stderr);
    std::cerr.flush();
    int file = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        throw std::runtime_error("cannot create " + m_Path);
    m_Saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

StandardErrorCapture::~StandardErrorCapture()
{
    Restore();
    ::unlink(m_Path.c_str());
}

std::string StandardErrorCapture::Text()
{
    Restore();
    return ReadFile(m_Path);
}

void StandardErrorCapture::Restore()
{
    if (m_Saved < 0)
        return;
    std::fflush(stderr);
    std::cerr.flush();
    ::dup2(m_Saved, STDERR_FILENO);
    ::close(m_Saved);
    m_Saved = -1;
}

} // namespace TestSupport
