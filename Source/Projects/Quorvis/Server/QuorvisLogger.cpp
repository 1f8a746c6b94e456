#include "Projects/Quorvis/Server/QuorvisLogger.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Utils/AnsiString.h"

const wchar_t QuorvisLogger::kFileName[] = L"QuorvisV7.log";

QuorvisLogger::QuorvisLogger(const std::string& header) : m_Header(header)
{
    Open();
}

QuorvisLogger::~QuorvisLogger()
{
    if (m_Stream.is_open())
        m_Stream.close();
}

void QuorvisLogger::Open()
{
    bool found = false;
    const DiskFolder folder = DiskFolder::GetLogsFolder(found);
    const DiskFile file(folder, Kel::String(kFileName));
    m_Path = file.GetPath();
    m_FileSystemPath = file.GetFileSystemPathUTF8().c_str();
    if (m_Stream.is_open())
        m_Stream.close();
    m_Stream.clear();
    m_Stream.open(m_FileSystemPath, std::ios::out | std::ios::trunc | std::ios::binary);
    WriteLine(m_Header);
}

void QuorvisLogger::WriteLine(const std::string& text)
{
    if (!m_Stream.is_open())
        return;
    m_Stream << text << '\n';
    m_Stream.flush();
}
