// File dialogs: the filters built from the types, the chosen type read back from Qt, and
// real runs of Qt's file dialog answered by the responder.
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/FileDialog.h"
#include "Gui/Windows/FileDialogType.h"
#include "TestSupport/Gui/DialogResponder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestSupport::Control;
using TestSupport::DialogResponder;

namespace {

// The strings are borrowed literals, so a row can be copied into a case table freely and stays
// valid for the whole test.
struct TypeRow
{
    const wchar_t* description;
    std::vector<const wchar_t*> extensions;
};

// Appends one type per row in row order, so a row's place in the table is also the index that
// GetSelectedFilter and GetChosenType are compared with. The types are handed to the list as raw
// pointers and no test deletes them.
void Fill(FileDialogTypeList& list, const std::vector<TypeRow>& rows)
{
    for (const TypeRow& row : rows)
    {
        auto* type = new FileDialogType();
        type->m_Description = row.description;
        for (const wchar_t* extension : row.extensions)
            type->m_Extensions.Append(extension);
        list.Append(type);
    }
}

// Turned into standard strings so that gtest can compare a whole list at once and print it
// readably when it differs.
std::vector<std::string> Texts(const Kel::StringList& list)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < list.GetCount(); ++i)
        texts.push_back(ToQString(list.GetAt(i)).toStdString());
    return texts;
}

// Needs Qt's own widget dialog to be the open modal: its name field is found by the object name Qt
// gives it, and the result is used without a null check.
QString FileDialogName(QWidget* modal)
{
    return modal->findChild<QLineEdit*>("fileNameEdit")->text();
}

} // namespace

// No dialog is run here; constructing one is enough to get the filters and the preselected index.
TEST(FileDialogFilters, BuiltFromTheTypesWithThePreselectedOne)
{
    struct Case
    {
        const char* what;
        std::vector<TypeRow> types;
        const wchar_t* initialType;
        const wchar_t* defaultExtension;
        std::vector<std::string> filters;
        // Index into filters; 0 is also what is expected when nothing matches or when there are no
        // filters at all.
        int selected;
    };
    // In the second case "txt" belongs to both row 0 and row 1 and the expected index is 1, so the
    // last type with the extension wins. In the "by name" case the default extension matches
    // nothing and the name "Log" alone leads to row 1. The extension "*" is written as two
    // patterns, "*.* *", while the others become "*.ext".
    const std::vector<Case> cases = {
        {"any file", {{L"All files", {L"*"}}}, L"All files", L"*", {"All files (*.* *)"}, 0},
        {"the later type with the default extension",
         {{L"Text", {L"txt", L"text"}}, {L"Log", {L"log", L"txt"}}, {L"Other", {L"dat"}}},
         L"",
         L"txt",
         {"Text (*.txt *.text)", "Log (*.log *.txt)", "Other (*.dat)"},
         1},
        {"by name", {{L"Text", {L"txt"}}, {L"Log", {L"log"}}}, L"Log", L"", {"Text (*.txt)", "Log (*.log)"}, 1},
        {"nothing matches", {{L"Text", {L"txt"}}}, L"Log", L"xml", {"Text (*.txt)"}, 0},
        {"no types", {}, L"Log", L"txt", {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileDialogTypeList types;
        Fill(types, c.types);
        OpenFileDialog dialog(nullptr, L"Open", DiskFile(), DiskFolder(), &types, c.initialType, c.defaultExtension, 0);
        EXPECT_EQ(Texts(dialog.GetImp()->GetFilters()), c.filters);
        EXPECT_EQ(dialog.GetImp()->GetSelectedFilter(), c.selected);
        // The preselected filter does not count as a choice: before a run the chosen type stays
        // -1.
        EXPECT_EQ(dialog.GetChosenType(), -1);
    }
}

TEST(FileDialogFilters, TheChosenTypeIsFoundWhateverBlanksQtReturns)
{
    Kel::StringList filters;
    filters.Append(L"Text files (*.txt)");
    filters.Append(L"All files (*.* *)");
    // Replaces all three blanks, the one between the patterns included, so a plain string
    // comparison with the second filter would fail.
    const QString noBreak = QString("All files (*.* *)").replace(' ', QChar(0x00A0));
    struct Case
    {
        QString selected;
        int expected;
    };
    const Case cases[] = {
        {"Text files (*.txt)", 0},
        {noBreak, 1},
        {"Log (*.log)", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected.toStdString());
        EXPECT_EQ(FileDialogImp::FindFilter(filters, c.selected), c.expected);
    }
    // An empty list of filters is searched like any other and gives -1.
    EXPECT_EQ(FileDialogImp::FindFilter(Kel::StringList(), "Text files (*.txt)"), -1);
}

TEST(FileDialogRun, SaveOffersOnlyTheInitialNameAndGivesTheChosenFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FileDialogTypeList types;
    Fill(types, {{L"Text", {L"txt"}}, {L"Log", {L"log"}}});
    // A name from outside that climbs out of the folder: only its last part is offered.
    SaveFileDialog dialog(nullptr, L"Save the log", DiskFile(L"../../escape.log"),
                          DiskFolder(FromQString(folder.path())), &types, L"Log", L"log", 0);
    DialogResponder responder;
    const QString target = folder.filePath("saved.log");
    // The answer has to be set up before DoModal, which blocks until the dialog closes; the lambda
    // then runs while the dialog is open. It may capture locals by reference because they outlive
    // that call.
    responder.Answer().Run([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fileDialog, nullptr);
        EXPECT_EQ(fileDialog->windowTitle(), "Save the log");
        EXPECT_EQ(fileDialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(FileDialogName(modal), "escape.log");
        EXPECT_EQ(fileDialog->selectedNameFilter(), "Log (*.log)");
        fileDialog->selectFile(target);
        // QFileDialog declares accept() as protected while it is public in QDialog, hence the
        // cast. The call is virtual, so the file dialog's own accept() still runs.
        static_cast<QDialog*>(fileDialog)->accept();
    });
    EXPECT_TRUE(dialog.DoModal());
    ASSERT_EQ(dialog.GetFileCount(), 1);
    EXPECT_EQ(ToQString(dialog.GetFile().GetPath()), target);
    EXPECT_TRUE(dialog.GetFolder().IsSame(DiskFolder(FromQString(folder.path()))));
    // "Log (*.log)" was left selected, and Log is the second row filled in, so its index is 1.
    EXPECT_EQ(dialog.GetChosenType(), 1);
    // With one file chosen only index 0 is in range; indexes past either end give an unset file.
    EXPECT_FALSE(dialog.GetFile(1).IsSet());
    EXPECT_FALSE(dialog.GetFile(-1).IsSet());
}

TEST(FileDialogRun, CancelChoosesNothing)
{
    QTemporaryDir folder;
    DialogResponder responder;
    // A missing initial folder and no types at all.
    const DiskFolder missing(FromQString(folder.filePath("missing")));
    SaveFileDialog save(nullptr, L"Save", DiskFile(L"a.txt"), missing, L"Text", L"txt", 0);
    // Here the types are a null pointer, not an empty list, and the dialog must still open and
    // close normally.
    OpenFileDialog open(nullptr, L"Open", DiskFile(), missing, nullptr, L"", L"", 1);
    // The two addresses have different types, so both are cast to the base class to form one list.
    for (FileDialog* dialog : {static_cast<FileDialog*>(&save), static_cast<FileDialog*>(&open)})
    {
        // Each run uses up one answer, so a new one is given before every DoModal.
        responder.Answer().Click(Control::Text("Cancel"));
        EXPECT_FALSE(dialog->DoModal());
        EXPECT_EQ(dialog->GetFileCount(), 0);
        EXPECT_FALSE(dialog->GetFile().IsSet());
        EXPECT_FALSE(dialog->GetFolder().IsSet());
    }
}

TEST(FileDialogRun, OpenGivesTheChosenFileAndASecondRunAddsToIt)
{
    QTemporaryDir folder;
    for (const char* name : {"one.txt", "two.txt"})
    {
        // Opening for writing creates the empty file, and the QFile closes it when it leaves the
        // loop body.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FileDialogTypeList types;
    Fill(types, {{L"All files", {L"*"}}});
    OpenFileDialog dialog(nullptr, L"Open", DiskFile(), DiskFolder(FromQString(folder.path())), &types, L"", L"*", 0);
    DialogResponder responder;
    // The same dialog object runs twice. The first run leaves one.txt at index 0 and the second
    // appends two.txt at index 1, so earlier results are not cleared.
    for (const char* name : {"one.txt", "two.txt"})
    {
        responder.Answer().Run([&](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            fileDialog->selectFile(folder.filePath(name));
            static_cast<QDialog*>(fileDialog)->accept();
        });
        EXPECT_TRUE(dialog.DoModal());
    }
    ASSERT_EQ(dialog.GetFileCount(), 2);
    EXPECT_EQ(ToQString(dialog.GetFile(1).GetName()), "two.txt");
    EXPECT_EQ(dialog.GetChosenType(), 0);
}
