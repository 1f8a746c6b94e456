/*
 * Turns a request for files into one call of a Qt static file dialog and keeps the answers. The
 * constructor makes one name filter per file type in the same order, so a filter's index is also
 * the index of its type; the preselection and the chosen type both rely on this. Run hands the
 * joined filters to Qt, appends the chosen paths and maps the filter Qt reports back to its index.
 * The dialog classes build the request, forward to Run and read the results, so their getters have
 * no files to give before DoModal has run.
 */
#include "Gui/Windows/FileDialog.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/FileDialogType.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

// Qt may hand the selected filter back with its blanks as no-break spaces.
const QChar kNoBreakSpace(0x00A0);

// Applied to both sides of the comparison in FindFilter, so it does not matter which side holds
// the no-break spaces.
QString WithPlainBlanks(QString text)
{
    return text.replace(kNoBreakSpace, QLatin1Char(' '));
}

} // namespace

// The preselection starts at 0, so the first filter is offered when nothing matches. Name and
// extension are tested in the same pass and the highest matching index wins: with types A (txt)
// and B (csv), initial type A and default extension csv, row 0 sets 0 and row 1 then sets 1.
FileDialogImp::FileDialogImp(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                             const DiskFolder& initialFolder, const FileDialogTypeList* types,
                             const Kel::String& initialTypeName, const Kel::String& defaultExtension, bool save,
                             bool multipleSelection) :
    m_Title(title),
    m_InitialFile(initialFile),
    m_InitialFolder(initialFolder),
    m_DefaultExtension(defaultExtension),
    m_SelectedFilter(0),
    m_Save(save),
    m_InitialTypeName(initialTypeName),
    m_MultipleSelection(multipleSelection),
    m_ParentWindow(parent != nullptr ? parent->GetDialogParent() : nullptr),
    m_ChosenType(-1)
{
    if (types == nullptr)
        return;
    // A later match replaces an earlier one.
    for (size_t i = 0; i < types->GetCount(); ++i)
    {
        const FileDialogType* type = types->GetAt(i);
        if (type->m_Description == m_InitialTypeName)
            m_SelectedFilter = static_cast<int>(i);
        for (size_t e = 0; e < type->m_Extensions.GetCount(); ++e)
        {
            if (type->m_Extensions.GetAt(e) == m_DefaultExtension)
                m_SelectedFilter = static_cast<int>(i);
        }
        // Appended for each type, even one without extensions; leaving one out would shift the
        // later filters against their types.
        m_Filters.Append(MakeFilter(*type));
    }
}

// For "Text" with txt and md the loop builds "*.txt", then a blank and "*.md", which gives "Text
// (*.txt *.md)".
Kel::String FileDialogImp::MakeFilter(const FileDialogType& type)
{
    QString patterns;
    for (size_t e = 0; e < type.m_Extensions.GetCount(); ++e)
    {
        const QString extension = ToQString(type.m_Extensions.GetAt(e));
        if (e > 0)
            patterns += ' ';
        patterns += "*." + extension;
        if (extension == "*")
            patterns += " *";
    }
    return FromQString(ToQString(type.m_Description) + " (" + patterns + ")");
}

// Of two equal filters the lower index is returned.
int FileDialogImp::FindFilter(const Kel::StringList& filters, const QString& selected)
{
    const QString wanted = WithPlainBlanks(selected);
    for (size_t i = 0; i < filters.GetCount(); ++i)
    {
        if (WithPlainBlanks(ToQString(filters.GetAt(i))) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

bool FileDialogImp::Run()
{
    // Only the initial file's last path component: "../" in a name goes nowhere.
    const QString initialPath = ToQString(m_InitialFolder.GetPathWithSlash()) + ToQString(m_InitialFile.GetName(true));
    QStringList filters;
    ToQStringList(m_Filters, filters);
    // Qt splits its filter string at ";;", so a description holding that pair would break into two
    // filters.
    const QString filter = filters.join(";;");
    QString selectedFilter;
    // Without types the list is empty while the index is still 0; the range check keeps at() from
    // reading past the end.
    if (m_SelectedFilter >= 0 && m_SelectedFilter < filters.size())
        selectedFilter = filters.at(m_SelectedFilter);
    QWidget* parent = m_ParentWindow != nullptr ? GetQWidget(m_ParentWindow) : nullptr;
    const QString caption = ToQString(m_Title);

    // The selected filter goes in as the preselection and comes back as the user's choice.
    QStringList answers;
    if (m_Save)
        answers << QFileDialog::getSaveFileName(parent, caption, initialPath, filter, &selectedFilter);
    else if (m_MultipleSelection)
        answers = QFileDialog::getOpenFileNames(parent, caption, initialPath, filter, &selectedFilter);
    else
        answers << QFileDialog::getOpenFileName(parent, caption, initialPath, filter, &selectedFilter);
    // A cancelled save or single open answers with one empty string, which must not count as a
    // file; a cancelled multiple open answers with an empty list.
    for (const QString& answer : answers)
    {
        if (!answer.isEmpty())
            m_ChosenFiles.push_back(FromQString(QDir::toNativeSeparators(answer)));
    }
    m_ChosenType = FindFilter(m_Filters, selectedFilter);
    // Tests the files of all runs, so a cancelled run after a successful one still returns true,
    // while the chosen type is set anew by each run.
    return !m_ChosenFiles.empty();
}

FileDialog::~FileDialog() = default;

bool FileDialog::DoModal()
{
    return m_Imp.Get()->Run();
}

DiskFile FileDialog::GetFile(int index) const
{
    const std::vector<Kel::String>& files = m_Imp.Get()->GetChosenFiles();
    if (index < 0 || static_cast<size_t>(index) >= files.size())
        return DiskFile();
    return DiskFile(files[static_cast<size_t>(index)]);
}

int FileDialog::GetFileCount() const
{
    return static_cast<int>(m_Imp.Get()->GetChosenFiles().size());
}

DiskFolder FileDialog::GetFolder() const
{
    if (GetFileCount() == 0)
        return DiskFolder();
    return GetFile(0).GetParentFolder();
}

int FileDialog::GetChosenType() const
{
    return m_Imp.Get()->GetChosenType();
}

OpenFileDialog::OpenFileDialog(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                               const DiskFolder& initialFolder, const FileDialogTypeList* types,
                               const Kel::String& initialTypeName, const Kel::String& defaultExtension,
                               int multipleSelection) :
    FileDialog(new FileDialogImp(parent, title, initialFile, initialFolder, types, initialTypeName, defaultExtension,
                                 false, multipleSelection != 0))
{
}

SaveFileDialog::SaveFileDialog(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                               const DiskFolder& initialFolder, const FileDialogTypeList* types,
                               const Kel::String& initialTypeName, const Kel::String& defaultExtension, int flag) :
    FileDialog(new FileDialogImp(parent, title, initialFile, initialFolder, types, initialTypeName, defaultExtension,
                                 true, false)),
    m_Flag(flag)
{
}

SaveFileDialog::SaveFileDialog(GuiWindow* parent, const Kel::String& title, const DiskFile& initialFile,
                               const DiskFolder& initialFolder, const Kel::String& typeName, const Kel::String& filter,
                               int flag) :
    FileDialog(new FileDialogImp(parent, title, initialFile, initialFolder, nullptr, typeName, filter, true, false)),
    m_Flag(flag)
{
    // Null types leave the filter list empty, so this filter lands at index 0, the preselected
    // one. It goes to Qt as given, not through MakeFilter.
    GetImp()->AddFilter(filter);
}
