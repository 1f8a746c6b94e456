// The user-interface languages: the fixed table of seven, the ones the program's
// resources provide (sub-folders "<code>.lproj" of a resources folder), the one the
// user chose (the setting "LanguageOverride" and the per-application preferred
// language list) and the one in effect.
#pragma once

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Utils/KelString.h"

#include <vector>

class Settings;
class DiskObject;

class GuiLanguageRegistry
{
public:
    // The id of a language that is not in the table.
    static const int kNoLanguageId = 0xFFFF;
    static const wchar_t kOverrideLabel[];
    static const wchar_t kFolderSuffix[];
    static const wchar_t kDefaultCode[];

    static char LetterFromId(int id);
    static Kel::String CodeFromLetter(char letter);
    static int IdFromCode(const Kel::String& code);
    // The folder code + ".lproj" beside the object (in the folder that contains it).
    static DiskFolder GetLanguageFolderBeside(const DiskObject& object, const Kel::String& code);

    GuiLanguageRegistry();

    void Initialise(Settings* settings, const DiskFolder& resourcesFolder, bool useOverride);
    // Fills the available languages once.
    void ScanResources(const DiskFolder& resourcesFolder);

    int GetLanguage() const { return m_LanguageId; }
    const Kel::String& GetCurrentLanguage() const { return m_CurrentLanguage; }
    Kel::String GetLanguageCode(int id, bool checkAvailable) const;
    bool IsAvailable(const Kel::String& code) const;
    Kel::String GetAvailableLanguage(size_t index) const;
    bool HasValidOverride() const;
    Kel::String GetEffectiveLanguage() const;
    bool SetLanguage(const Kel::String& code);
    bool ChooseLanguageByLetter(char letter);
    bool SaveOverride(Settings* settings);
    // The resource of that name (its type after the last ".") in the language's folder
    // of the resources (language empty: the override), or, without a language, in the
    // effective language's folder and then the resources folder itself. Unset when missing.
    DiskFile GetLocalizedResourceFile(const Kel::String& name, bool useLanguage, const Kel::String& language) const;

    const DiskFolder& GetLocalizedFolder() const { return m_LocalizedFolder; }

private:
    std::vector<Kel::String> m_AvailableLanguages;
    Kel::String m_OverrideLanguage;
    Kel::String m_CurrentLanguage;
    int m_LanguageId;
    DiskFolder m_LocalizedFolder;
    // Where the resources were scanned: stands in for the application bundle's resources.
    DiskFolder m_ResourcesFolder;
};
