// One rule for the teacher password's digest: the panel's and the documented recipe for
// `-setvar TEACHER_PASSWORD` (docs/server.md) give the same digest for every password,
// and refuse the same passwords. The recipe is read from the document and run by the
// shell as a reader would run it.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"
#include "Utils/MD5.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const int kShellWaitMs = 10000;
// The recipe's line in the document, and what stands around its command.
const char kRecipeMark[] = "iconv -f UTF-8 -t WINDOWS-1252";
const char kCommandStart[] = "$(";

// The command between "$(" and the last ")" of the document's recipe line; empty when
// the document has none.
std::string RecipeCommand()
{
    QFile document(QStringLiteral(QV_RECIPE_DOC));
    if (!document.open(QIODevice::ReadOnly))
        return std::string();
    for (const QByteArray& line : document.readAll().split('\n'))
    {
        const std::string text = line.toStdString();
        const size_t start = text.find(kCommandStart);
        const size_t end = text.rfind(')');
        if (text.find(kRecipeMark) != std::string::npos && start != std::string::npos && end > start)
            return text.substr(start + 2, end - start - 2);
    }
    return std::string();
}

// The recipe's digest of the password (UTF-8, as a terminal gives it); empty when the
// recipe fails, as it does under "set -o pipefail".
std::string RecipeDigest(const std::string& command, const std::string& password)
{
    ::setenv("PASSWORD", password.c_str(), 1);
    QProcess shell;
    shell.start(QStringLiteral("bash"), {"-o", "pipefail", "-c", QString::fromStdString(command)});
    const bool finished = shell.waitForFinished(kShellWaitMs);
    ::unsetenv("PASSWORD");
    if (!finished || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return std::string();
    return shell.readAllStandardOutput().trimmed().toStdString();
}

std::string PanelDigest(const Kel::String& password)
{
    AnsiString digest;
    return TeacherPasswordText::Digest(password, digest) ? std::string(digest.c_str()) : std::string();
}

} // namespace

TEST(TeacherPassword, ThePanelAndTheDocumentedRecipeGiveOneDigestAndRefuseAlike)
{
    const std::string command = RecipeCommand();
    ASSERT_FALSE(command.empty()) << "no recipe in " << QV_RECIPE_DOC;
    const struct
    {
        const char* password;
        // The Windows-1252 bytes hashed; null when the password is refused.
        const char* bytes;
    } cases[] = {
        {"staffroom", "staffroom"},
        {" blanks kept ", " blanks kept "},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xFC\xDF"
         "e"},
        {"\xE2\x82\xAC"
         "uro",
         "\x80uro"},
        {"\xE2\x88\x9E", nullptr},
        {"\xE6\x97\xA5\xE6\x9C\xAC", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.password);
        const std::string expected = c.bytes ? std::string(MD5Hex(AnsiString(c.bytes)).c_str()) : std::string();
        EXPECT_EQ(expected, PanelDigest(FromQString(QString::fromUtf8(c.password))));
        EXPECT_EQ(expected, RecipeDigest(command, c.password));
    }
}
