/*
 * Keeps its own copy of the answering file's object and tests whether the file exists at each
 * lookup, not when it is set.
 */
#include "Protocol/QVFileRequestReply.h"

QVFileRequestReply::QVFileRequestReply() : m_DeleteAfterSending(false)
{
}

QVFileRequestReply::~QVFileRequestReply() = default;

void QVFileRequestReply::SetFile(const DiskFile& file)
{
    m_File = std::make_unique<DiskFile>(file);
}

DiskFile* QVFileRequestReply::GetFile() const
{
    // The reply still owns the object: a later SetFile destroys what this pointer refers to.
    return m_File && m_File->Exists() ? m_File.get() : nullptr;
}

Kel::String QVFileRequestReply::GetName() const
{
    if (!m_Name.IsEmpty())
        return m_Name;
    if (DiskFile* file = GetFile())
        return file->GetNameWithoutExtension();
    return Kel::String();
}
