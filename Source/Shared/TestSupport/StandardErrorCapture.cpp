/*
 * Points a descriptor at a file of its own and later back at its old target. m_Saved holds a
 * duplicate of that target and also marks the capture as active, so Restore acts once and later
 * calls do nothing. Text ends the capture before it reads the file, and the destructor deletes the
 * file.
 */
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

// Keeps the file names of one process apart; the process id does so between processes.
int g_CaptureNumber = 0;

std::string CaptureFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

} // namespace

StandardErrorCapture::StandardErrorCapture(int descriptor) :
    m_Path(CaptureFolder() + "/stderr-capture-" + std::to_string(::getpid()) + "-" + std::to_string(++g_CaptureNumber) +
           ".txt"),
    m_Descriptor(descriptor)
{
    // Text buffered before the switch belongs to the old target, so it has to leave the buffers
    // first.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    int file = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        throw std::runtime_error("cannot create " + m_Path);
    m_Saved = ::dup(m_Descriptor);
    ::dup2(file, m_Descriptor);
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
    // Flushed while the descriptor still leads to the file, or buffered output would miss the
    // capture.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    ::dup2(m_Saved, m_Descriptor);
    ::close(m_Saved);
    m_Saved = -1;
}

} // namespace TestSupport
