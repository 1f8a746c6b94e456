// QVLogDownloadFile: the file one log download is written into, made exclusively (mode
// 0600, links never followed) under a fresh name in the user's private temporary folder
// and removed when the object goes. Without that folder, or when no fresh name could be
// created, the object holds no file and there is nothing to download into.
#pragma once

#include <string>

class QVLogDownloadFile
{
public:
    // The names start with this, then the process id and a counter.
    static constexpr char kNamePrefix[] = "qv-log-";
    // Names tried before giving up; a leftover of an earlier process takes one.
    static constexpr int kMaxNameAttempts = 64;

    QVLogDownloadFile();
    ~QVLogDownloadFile();
    QVLogDownloadFile(const QVLogDownloadFile&) = delete;
    QVLogDownloadFile& operator=(const QVLogDownloadFile&) = delete;

    bool IsMade() const { return !m_Path.empty(); }
    // UTF-8; empty when no file was made.
    const std::string& GetPath() const { return m_Path; }
    // The file's bytes; empty when there is no file or it cannot be read.
    std::string ReadBytes() const;

private:
    std::string m_Path;
};
