// File dialogs: ask the user for files to open or a name to save under, through Qt's
// static file dialogs (Qt's own widget dialog where the desktop offers no native one).
// The request (title, initial file and folder, the file types as Qt name filters, the
// preselected type) is kept in the FileDialogImp; a run adds the chosen files to those
// of earlier runs. Only the initial file's name is used, never its folder, so a name
// from outside cannot point the dialog elsewhere. GUI thread only; a run blocks in a
// nested event loop.
#pragma once

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Utils/KelStringList.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class FileDialogTypeList;
struct FileDialogType;
class GuiWindow;
class QString;

class FileDialogImp
{
public:
    // parent: its dialog parent is used; null means no parent. types: null for none.
    FileDialogImp(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                  const DiskFolder& initialFolder, const FileDialogTypeList* types, const Kel::String& initialTypeName,
                  const Kel::String& defaultExtension, bool save, bool multipleSelection);
    virtual ~FileDialogImp() = default;

    // True when at least one file was chosen, in this run or before.
    virtual bool Run();
    void AddFilter(const Kel::String& filter) { m_Filters.Append(filter); }
    void SetDefaultExtension(const Kel::String& extension) { m_DefaultExtension = extension; }

    const Kel::StringList& GetFilters() const { return m_Filters; }
    int GetSelectedFilter() const { return m_SelectedFilter; }
    const std::vector<Kel::String>& GetChosenFiles() const { return m_ChosenFiles; }
    // -1 before a run and when no filter matched.
    int GetChosenType() const { return m_ChosenType; }

    // "Description (*.ext1 *.ext2)"; a lone "*" gives "*.* *" so files without dot match.
    static Kel::String MakeFilter(const FileDialogType& type);
    // The first filter equal to the one Qt reports, no-break spaces read as blanks; -1.
    static int FindFilter(const Kel::StringList& filters, const QString& selected);

private:
    Kel::String m_Title;
    DiskFile m_InitialFile;
    DiskFolder m_InitialFolder;
    Kel::String m_DefaultExtension;
    int m_SelectedFilter;
    bool m_Save;
    Kel::StringList m_Filters;
    Kel::String m_InitialTypeName;
    bool m_MultipleSelection;
    GuiWindow* m_ParentWindow;
    std::vector<Kel::String> m_ChosenFiles;
    int m_ChosenType;
};

class FileDialog
{
public:
    virtual ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Runs the dialog; true when a file was chosen.
    virtual bool DoModal();

    // The first chosen file; empty when none.
    DiskFile GetFile() const { return GetFile(0); }
    // Empty for an index outside the chosen files.
    DiskFile GetFile(int index) const;
    int GetFileCount() const;
    // The folder of the first chosen file; empty when none.
    DiskFolder GetFolder() const;
    int GetChosenType() const;
    FileDialogImp* GetImp() const { return m_Imp.Get(); }

protected:
    // Takes ownership.
    explicit FileDialog(FileDialogImp* imp) : m_Imp(imp) {}

private:
    TOwnedPtr<FileDialogImp> m_Imp;
};

class OpenFileDialog : public FileDialog
{
public:
    OpenFileDialog(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                   const DiskFolder& initialFolder, const FileDialogTypeList* types, const Kel::String& initialTypeName,
                   const Kel::String& defaultExtension, int multipleSelection);
};

class SaveFileDialog : public FileDialog
{
public:
    // flag: kept, not read.
    SaveFileDialog(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                   const DiskFolder& initialFolder, const FileDialogTypeList* types, const Kel::String& initialTypeName,
                   const Kel::String& defaultExtension, int flag);
    // One filter, which is also the default extension; the type name plays no part.
    SaveFileDialog(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                   const DiskFolder& initialFolder, const Kel::String& typeName, const Kel::String& filter, int flag);

private:
    int m_Flag;
};
