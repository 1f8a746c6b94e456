#include "Projects/Quorvis/Server/QuorvisLogger.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Utils/AnsiString.h"

#include <cstdio>

const wchar_t QuorvisLogger::kFileName[] = L"QuorvisV7.log";
const char QuorvisLogger::kRotatedSuffix[] = ".1";

QuorvisLogger::QuorvisLogger(const std::string& header, uint64_t maxBytes) :
    m_Header(header),
    m_MaxBytes(maxBytes > 0 ? maxBytes : kMaxFileBytes)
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
    m_Bytes = 0;
    Write(m_Header);
    Flush();
}

void QuorvisLogger::WriteLine(const std::string& text)
{
    if (!m_Stream.is_open())
        return;
    if (m_Bytes + text.size() + 1 > m_MaxBytes)
        Rotate();
    Write(text);
}

void QuorvisLogger::Write(const std::string& text)
{
    if (!m_Stream.is_open())
        return;
    m_Stream << text << '\n';
    m_Bytes += text.size() + 1;
}

void QuorvisLogger::Flush()
{
    if (m_Stream.is_open())
        m_Stream.flush();
}

void QuorvisLogger::Rotate()
{
    m_Stream.close();
    // A file that cannot be moved is emptied all the same: the cap holds.
    std::rename(m_FileSystemPath.c_str(), (m_FileSystemPath + kRotatedSuffix).c_str());
    m_Stream.clear();
    m_Stream.open(m_FileSystemPath, std::ios::out | std::ios::trunc | std::ios::binary);
    m_Bytes = 0;
    Write(m_Header);
    Flush();
}
