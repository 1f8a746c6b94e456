// Finding files by pattern, and the files of the source tree beside a program run from it.
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Utils/RegExp.h"

namespace {
const int kWindows1252 = 0;
const int kSystemEncoding = -1;
// The first group is greedy and takes all before the last of the three words:
// "/w/Shared/x/build/bin" gives "/w/Shared/x/", closing slash included.
const char kSourceRootPattern[] = "(.*)(Shared|Projects|build)";
const int kSourceRootGroup = 1;
} // namespace

DiskFileList DiskFolder::FindFiles(const Kel::String& pattern) const
{
    // The expression is built anew for each folder of the recursion; a folder's own files are
    // found first, then those of its subfolders.
    RegExp expression(pattern, false, kWindows1252);
    DiskFolderList folders;
    DiskFileList files;
    ListContents(folders, files);
    DiskFileList found;
    // The pattern is searched in the whole path, so a folder's name can satisfy it for all files
    // below.
    for (const DiskFile& file : files)
        if (expression.Search(file.GetPath(), kWindows1252))
            found.push_back(DiskFile(file.GetPath()));
    for (const DiskFolder& folder : folders)
    {
        const DiskFileList inner = folder.FindFiles(pattern);
        found.insert(found.end(), inner.begin(), inner.end());
    }
    return found;
}

DiskFolder DiskFolder::GetSourceRootFolder()
{
    const AnsiString path(GuiApplication::GetApplicationParentFolder().GetPath().c_str(), kSystemEncoding);
    RegExp expression(AnsiString(kSourceRootPattern), false);
    // A program outside such a tree gives an unset folder, which GetSourceFileFromPath answers
    // with an empty file.
    if (!expression.Search(path))
        return DiskFolder();
    const AnsiString root = expression.GetMatchText(path, kSourceRootGroup);
    return DiskFolder(Kel::String(root.c_str(), kSystemEncoding));
}

DiskFile DiskFile::GetSourceFile(const Kel::String& relativeFolderPath, const Kel::String& name)
{
    return DiskFile(DiskFolder::FromRelativePath(DiskFolder::GetSourceRootFolder(), relativeFolderPath), name);
}

DiskFile DiskFile::GetSourceFileFromPath(const Kel::String& folderPath, const Kel::String& name)
{
    DiskFolder folder = DiskFolder::GetSourceRootFolder();
    if (!folder.Exists())
        return DiskFile();
    // Adds one folder level for each part between slashes: "a/b" appends "a", then "b". A path
    // without a slash runs the loop once.
    size_t start = 0;
    for (;;)
    {
        const int slash = folderPath.Find(L'/', start);
        const size_t end = slash < 0 ? folderPath.GetLength() : static_cast<size_t>(slash);
        folder = DiskFolder(folder, folderPath.SubString(start, end - start));
        if (slash < 0)
            break;
        start = end + 1;
    }
    return DiskFile(folder, name);
}
