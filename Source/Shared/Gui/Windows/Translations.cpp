/*
 * Loads Qt translation catalogues from the program's resources and looks up texts in them.
 * LoadTranslation keeps one installed translator per catalogue name in a static map and needs a Qt
 * application to exist first. Lookups go through QCoreApplication, so they search all installed
 * translators, whichever name loaded them.
 */
#include "Gui/Windows/Translations.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <QTranslator>
#include <map>
#include <memory>
#include <string>

namespace {

const char kCataloguePrefix[] = ":/ResourcesAuto/";
const char kSourceLanguage[] = "en";

// The translator installed for each catalogue name; freed at exit.
std::map<std::string, std::unique_ptr<QTranslator>>& Translators()
{
    static std::map<std::string, std::unique_ptr<QTranslator>> translators;
    return translators;
}

} // namespace

bool LoadTranslation(const AnsiString& name, const AnsiString& language)
{
    if (!QCoreApplication::instance())
        return false;
    if (QString::fromUtf8(language.c_str()).toLower() == QLatin1String(kSourceLanguage))
        return false;
    // The name "TestModule" with language "de" gives ":/ResourcesAuto/de/TestModule".
    const QString path = QLatin1String(kCataloguePrefix) + QString::fromUtf8(language.c_str()) + QLatin1Char('/') +
                         QString::fromUtf8(name.c_str());
    // Loaded before the map is touched, so a failed load leaves the name's earlier translator
    // installed.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path))
        return false;
    std::unique_ptr<QTranslator>& entry = Translators()[name.c_str()];
    if (entry)
        QCoreApplication::removeTranslator(entry.get());
    entry = std::move(translator);
    QCoreApplication::installTranslator(entry.get());
    return true;
}

AnsiString TranslateToAnsiString(const char* context, const char* sourceText)
{
    return AnsiString(QCoreApplication::translate(context, sourceText).toUtf8().constData());
}

QTextCodec* GetTextCodec(const char* name)
{
    return QTextCodec::codecForName(name);
}
