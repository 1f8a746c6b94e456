// FileDialogType: one file type a file dialog offers; FileDialogTypeList owns its types.
#pragma once

#include "Utils/AList.h"
#include "Utils/KelStringList.h"

struct FileDialogType
{
    // The type's name shown to the user.
    Kel::String m_Description;
    // Without dot; "*" stands for any file.
    Kel::StringList m_Extensions;
    // Kept with the type; the file dialogs do not read them.
    bool m_Flag = true;
    int m_Number = 0;
};

class FileDialogTypeList : public TAList<FileDialogType>
{};
