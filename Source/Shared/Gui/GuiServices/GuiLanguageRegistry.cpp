/*
 * Works out which interface language applies and finds resources for it. Initialise reads the
 * stored override, scans the resources folder for language folders and then derives the language
 * id; the availability tests depend on that scan. A valid override wins, then the first preferred
 * language of the platform, then English. SetLanguage changes the current choice and the
 * platform's preferred list, while SaveOverride puts that choice into the settings, where a later
 * Initialise can pick it up. The override and the id in use are not changed by either.
 */
#include "Gui/GuiServices/GuiLanguageRegistry.h"

#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/Settings.h"
#include "Platform/PlatformLanguages.h"
#include "Utils/TextEncodings.h"
#include "Utils/TreeNode.h"

namespace {

struct LanguageRow
{
    int id;
    const wchar_t* code;
    char letter;
};

const LanguageRow kLanguages[] = {
    {0, L"en", 'E'}, {1, L"fr", 'F'}, {2, L"de", 'G'}, {3, L"ja", 'J'},
    {4, L"es", 'S'}, {5, L"it", 'I'}, {6, L"zh", 'Z'},
};
const int kLastLanguageId = 6;
const size_t kLanguageCodeLength = 2;

// Without an application object the domain is empty.
std::string ApplicationDomain()
{
    GuiApplication* app = GuiApplication::GetInstance();
    if (!app)
        return std::string();
    return StringToUTF8(app->GetInfo().m_ApplicationId).c_str();
}

Kel::String FromUTF8(const std::string& text)
{
    Kel::String out;
    UTF8ToString(AnsiString(text), out);
    return out;
}

} // namespace

const wchar_t GuiLanguageRegistry::kOverrideLabel[] = L"LanguageOverride";
const wchar_t GuiLanguageRegistry::kFolderSuffix[] = L".lproj";
const wchar_t GuiLanguageRegistry::kDefaultCode[] = L"en";

// An id outside the table, such as kNoLanguageId or a negative one, gives the letter of the first
// row, 'E'.
char GuiLanguageRegistry::LetterFromId(int id)
{
    if (id <= kLastLanguageId)
        for (const LanguageRow& row : kLanguages)
            if (row.id == id)
                return row.letter;
    return kLanguages[0].letter;
}

Kel::String GuiLanguageRegistry::CodeFromLetter(char letter)
{
    for (const LanguageRow& row : kLanguages)
        if (row.letter == letter)
            return Kel::String(row.code);
    return Kel::String(kDefaultCode);
}

// The match is on the whole code, so "de" gives 2 but "de-DE" gives kNoLanguageId.
int GuiLanguageRegistry::IdFromCode(const Kel::String& code)
{
    for (const LanguageRow& row : kLanguages)
        if (code == Kel::String(row.code))
            return row.id;
    return kNoLanguageId;
}

DiskFolder GuiLanguageRegistry::GetLanguageFolderBeside(const DiskObject& object, const Kel::String& code)
{
    return DiskFolder(object.GetParentFolder(), code + kFolderSuffix);
}

GuiLanguageRegistry::GuiLanguageRegistry() : m_LanguageId(0)
{
}

void GuiLanguageRegistry::Initialise(Settings* settings, const DiskFolder& resourcesFolder, bool useOverride)
{
    // The override must be read before the scan, because ScanResources already asks
    // GetEffectiveLanguage for the localized folder.
    if (useOverride && settings)
    {
        // A store always has a root; a missing child means no override.
        if (TreeNode* node = settings->GetUserNode(Kel::String(kOverrideLabel)))
            m_OverrideLanguage = node->GetValue();
        else
            m_OverrideLanguage = Kel::String();
        m_CurrentLanguage = m_OverrideLanguage;
    }
    if (resourcesFolder.Exists())
        ScanResources(resourcesFolder);
    // Comes last, since the effective language depends on both the override and the scanned list.
    m_LanguageId = IdFromCode(GetEffectiveLanguage());
}

void GuiLanguageRegistry::ScanResources(const DiskFolder& resourcesFolder)
{
    // A list that has entries is kept, so a second call with another folder changes nothing. A
    // scan that found no language can be repeated.
    if (!m_AvailableLanguages.empty())
        return;
    m_ResourcesFolder = resourcesFolder;
    if (resourcesFolder.Exists())
    {
        for (const DiskFolder& folder : resourcesFolder.GetFolders())
        {
            Kel::String name = folder.GetName(true);
            // The code is the part before the suffix: in "de.lproj" it is found at 2, which leaves
            // "de". Folders without the suffix are not languages.
            int suffix = name.Find(Kel::String(kFolderSuffix));
            if (suffix >= 0)
                m_AvailableLanguages.push_back(name.SubString(0, static_cast<size_t>(suffix)));
        }
    }
    // Needs the finished list: before it is filled no language counts as available and the result
    // would be the English folder.
    m_LocalizedFolder = DiskFolder(resourcesFolder, GetEffectiveLanguage() + kFolderSuffix);
}

// An unknown id gives "en". With checkAvailable, a known language that the resources lack does
// too; "en" itself is returned without being required to exist.
Kel::String GuiLanguageRegistry::GetLanguageCode(int id, bool checkAvailable) const
{
    Kel::String code(kDefaultCode);
    for (const LanguageRow& row : kLanguages)
        if (row.id == id)
        {
            code = Kel::String(row.code);
            break;
        }
    if (checkAvailable && !IsAvailable(code))
        return Kel::String(kDefaultCode);
    return code;
}

bool GuiLanguageRegistry::IsAvailable(const Kel::String& code) const
{
    if (code.IsEmpty())
        return false;
    for (const Kel::String& available : m_AvailableLanguages)
        if (available == code)
            return true;
    return false;
}

Kel::String GuiLanguageRegistry::GetAvailableLanguage(size_t index) const
{
    return index < m_AvailableLanguages.size() ? m_AvailableLanguages[index] : Kel::String();
}

bool GuiLanguageRegistry::HasValidOverride() const
{
    return !m_OverrideLanguage.IsEmpty() && IsAvailable(m_OverrideLanguage);
}

// Only the first preferred language is considered. A regional form is cut to two characters, so
// "de-AT" becomes "de"; if that is not available the result is "en", even when a later preference
// would be.
Kel::String GuiLanguageRegistry::GetEffectiveLanguage() const
{
    if (HasValidOverride())
        return m_OverrideLanguage;
    Kel::String candidate(kDefaultCode);
    std::vector<std::string> preferred = Platform::GetPreferredLanguages(ApplicationDomain());
    if (!preferred.empty())
    {
        candidate = FromUTF8(preferred.front());
        if (candidate.GetLength() > kLanguageCodeLength)
            candidate = candidate.SubString(0, kLanguageCodeLength);
    }
    return IsAvailable(candidate) ? candidate : Kel::String(kDefaultCode);
}

// False means that nothing was changed: the code is not available or is already current. An empty
// code withdraws the choice and hands the platform an empty list.
bool GuiLanguageRegistry::SetLanguage(const Kel::String& code)
{
    if (!code.IsEmpty())
    {
        if (!IsAvailable(code) || code == m_CurrentLanguage)
            return false;
    }
    else if (m_CurrentLanguage.IsEmpty())
    {
        return false;
    }
    m_CurrentLanguage = code;
    std::vector<std::string> languages;
    if (!code.IsEmpty())
        languages.push_back(StringToUTF8(code).c_str());
    Platform::SetPreferredLanguages(ApplicationDomain(), languages);
    return true;
}

// Acts only while no language has been chosen. True is also the answer when a choice already
// exists or the letter is unknown, so it does not prove that the language was set.
bool GuiLanguageRegistry::ChooseLanguageByLetter(char letter)
{
    if (!m_CurrentLanguage.IsEmpty())
        return true;
    for (const LanguageRow& row : kLanguages)
        if (row.letter == letter)
            return SetLanguage(Kel::String(row.code));
    return true;
}

bool GuiLanguageRegistry::SaveOverride(Settings* settings)
{
    if (!settings)
        return false;
    TreeNode* root = settings->GetUserStore().GetRootNode();
    if (!root)
        return false;
    // An existing entry is updated in place, so repeated saves do not pile up children with the
    // same label.
    if (TreeNode* node = root->FindChild(Kel::String(kOverrideLabel)))
        node->SetValue(m_CurrentLanguage);
    else
        root->AddChild(new TreeNode(Kel::String(kOverrideLabel), m_CurrentLanguage));
    return settings->Save(false);
}

DiskFile GuiLanguageRegistry::GetLocalizedResourceFile(const Kel::String& name, bool useLanguage,
                                                       const Kel::String& language) const
{
    // An empty language stands for the override. If that is empty too, the search below takes the
    // effective language and the shared folder, even with useLanguage set.
    Kel::String language2 = language.IsEmpty() ? m_OverrideLanguage : language;
    if (!m_ResourcesFolder.IsSet())
        return DiskFile();
    // The name is split at its last "." into resource name and type; a name without
    // one has no type. Here the two simply make the file name again.
    int dot = name.ReverseFind(L'.');
    Kel::String resource = dot < 0 ? name : name.SubString(0, static_cast<size_t>(dot));
    Kel::String type = dot < 0 ? Kel::String() : name.SubString(static_cast<size_t>(dot) + 1);

    std::vector<DiskFolder> places;
    if (useLanguage && !language2.IsEmpty())
    {
        places.push_back(DiskFolder(m_ResourcesFolder, language2 + kFolderSuffix));
    }
    else
    {
        places.push_back(DiskFolder(m_ResourcesFolder, GetEffectiveLanguage() + kFolderSuffix));
        places.push_back(m_ResourcesFolder);
    }
    // The first hit wins, so a localized file hides one of the same name in the resources folder
    // itself.
    for (const DiskFolder& place : places)
    {
        DiskFile file(place, resource, type);
        if (file.Exists())
            return file;
    }
    return DiskFile();
}
