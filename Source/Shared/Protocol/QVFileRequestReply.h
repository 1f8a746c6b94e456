#pragma once

// Filled in by a callback's OnFileRequested to say which file answers another
// copy's file request.

#include "Gui/GuiServices/DiskFile.h"
#include "Utils/KelString.h"

#include <functional>
#include <memory>

class QVFileRequestReply
{
public:
    QVFileRequestReply();
    ~QVFileRequestReply();
    QVFileRequestReply(const QVFileRequestReply&) = delete;
    QVFileRequestReply& operator=(const QVFileRequestReply&) = delete;

    // Keeps a copy of its own.
    void SetFile(const DiskFile& file);
    // The file when one is set and it exists, else null.
    DiskFile* GetFile() const;
    // True for a file made only for this answer: it is deleted once the request
    // has been handled.
    void SetDeleteAfterSending(bool on) { m_DeleteAfterSending = on; }
    bool GetDeleteAfterSending() const { return m_DeleteAfterSending; }
    // Instead of a file set now: called once the acceptance has gone out (the
    // requester waits only seconds for it), to set the file (a person picks it).
    void SetChooser(std::function<void(QVFileRequestReply&)> chooser) { m_Chooser = std::move(chooser); }
    bool HasChooser() const { return static_cast<bool>(m_Chooser); }
    void Choose()
    {
        if (m_Chooser)
            m_Chooser(*this);
    }
    void SetName(const Kel::String& name) { m_Name = name; }
    // The name; when empty, the existing file's name without its extension.
    Kel::String GetName() const;

private:
    std::unique_ptr<DiskFile> m_File;
    bool m_DeleteAfterSending;
    Kel::String m_Name;
    std::function<void(QVFileRequestReply&)> m_Chooser;
};
