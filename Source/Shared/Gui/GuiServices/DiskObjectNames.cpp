// Names, extensions, unique names and relative paths of disk objects.
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/DiskText.h"
#include "Platform/PlatformFileURL.h"
#include "Platform/PlatformUnicode.h"

#include <cstdlib>

namespace {

const int kTemporaryNameDigits = 10;
const int kMaxTemporaryCandidates = 5000;
const int kMaxUniqueNumber = 1000;
const size_t kMinNumberSuffixLength = 3; // "(" digit ")"
const size_t kURLSchemeSeparatorStart = 3;

const wchar_t kAllowedNameCharacters[] = L"$-_@~`!(){}^#&'+,;=[]";

bool IsWhiteSpaceOrLineBreak(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

bool IsAsciiLetterOrDigit(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

const Kel::String& AllowedNameCharacters()
{
    static const Kel::String allowed(kAllowedNameCharacters);
    return allowed;
}

// Returns what follows the last slash: "/a/b" gives "b" and "/a/" gives empty text, while the root
// "/" stays as it is.
std::string LastComponent(const std::string& path)
{
    if (path.empty() || path == "/")
        return path;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDigits(const Kel::String& text)
{
    if (text.IsEmpty())
        return false;
    for (size_t i = 0; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

Kel::String Number(long value)
{
    return Kel::String(std::to_wstring(value));
}

} // namespace

// --- names and extensions ---

Kel::String DiskObject::GetName(bool decodeEscapes) const
{
    const std::string component = LastComponent(GetSystemPath());
    if (!decodeEscapes)
        return DiskText::FromUTF8(component);
    std::string decoded;
    // A component whose escapes cannot be decoded yields an empty name, and GetExtension and
    // GetNameWithoutExtension then return empty text too.
    if (!Platform::DecodeEscapes(component, decoded))
        return Kel::String();
    return DiskText::FromUTF8(Platform::ComposeUTF8(decoded));
}

// Composes the characters like GetName(true) but leaves escape sequences as they are in the path,
// so it cannot fail on a malformed one.
Kel::String DiskObject::GetNormalizedName() const
{
    return DiskText::FromUTF8(Platform::ComposeUTF8(LastComponent(GetSystemPath())));
}

// The last dot decides: "a.tar.gz" gives "gz", ".profile" gives "profile", and a name with no dot
// or a final dot gives empty text.
Kel::String DiskObject::GetExtension() const
{
    const Kel::String name = GetName(true);
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? Kel::String() : name.SubString(static_cast<size_t>(dot) + 1);
}

Kel::String DiskObject::GetNameWithoutExtension() const
{
    const Kel::String name = GetName(true);
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.SubString(0, static_cast<size_t>(dot));
}

bool DiskObject::HasExtension(const Kel::String& extension) const
{
    return GetExtension().EqualsNoCase(extension);
}

// --- characters of names ---

const Kel::String& DiskObject::GetIllegalNameCharacters()
{
    static const Kel::String characters(L"<>:\"/\\|*?%");
    return characters;
}

const Kel::String& DiskObject::GetIllegalPathCharacters()
{
    static const Kel::String characters(L"<>\"|*?%");
    return characters;
}

bool DiskObject::ContainsIllegalNameCharacter(const Kel::String& text)
{
    const Kel::String& illegal = GetIllegalNameCharacters();
    for (size_t i = 0; i < text.GetLength(); ++i)
        if (illegal.Find(text[i]) >= 0)
            return true;
    return false;
}

void DiskObject::ReplaceIllegalNameCharacters(Kel::String& text)
{
    const Kel::String& illegal = GetIllegalNameCharacters();
    for (size_t i = 0; i < illegal.GetLength(); ++i)
        text = text.ReplaceChar(illegal[i], L' ');
}

bool DiskObject::HasNoBackslash(const Kel::String& text)
{
    return text.Find(L'\\') < 0;
}

// Returns empty text both without a backslash and with one at the very end; HasNoBackslash tells
// the two cases apart.
Kel::String DiskObject::GetNameAfterBackslash(const Kel::String& text)
{
    const int backslash = text.ReverseFind(L'\\');
    return backslash < 0 ? Kel::String() : text.SubString(static_cast<size_t>(backslash) + 1);
}

// Works in two stages: characters that may not stay become spaces, then white space is tidied or,
// without keepSpaces, removed altogether. "a/b: c" turns into "a b  c" and then "a b c", or "abc"
// without spaces.
void DiskObject::SanitiseFileName(Kel::String& name, bool keepSpaces, bool allowDot)
{
    for (size_t i = 0; i < name.GetLength(); ++i)
    {
        const wchar_t c = name[i];
        const bool stays = IsAsciiLetterOrDigit(c) || IsWhiteSpaceOrLineBreak(c) || c >= 128 ||
                           (c == L'.' && allowDot) || AllowedNameCharacters().Find(c) >= 0;
        // ReplaceChar swaps each occurrence of c at once but keeps the length, so the index and
        // the loop bound stay valid.
        if (!stays)
            name = name.ReplaceChar(c, L' ');
    }
    std::wstring text(name.c_str(), name.GetLength());
    if (keepSpaces)
    {
        size_t first = 0;
        while (first < text.size() && IsWhiteSpaceOrLineBreak(text[first]))
            ++first;
        size_t last = text.size();
        while (last > first && IsWhiteSpaceOrLineBreak(text[last - 1]))
            --last;
        text = text.substr(first, last - first);
        // Each pass drops one space of the first pair, until runs have shrunk to a single space.
        // Tabs and line breaks inside the name are not collapsed.
        size_t pair;
        while ((pair = text.find(L"  ")) != std::wstring::npos)
            text.erase(pair, 1);
    }
    else
    {
        std::wstring kept;
        for (wchar_t c : text)
            if (!IsWhiteSpaceOrLineBreak(c))
                kept += c;
        text.swap(kept);
    }
    name = text.empty() ? Kel::String(L"filename") : Kel::String(text);
}

Kel::String DiskObject::GetSanitisedFileName(const Kel::String& name, bool allowDot)
{
    Kel::String copy = name;
    SanitiseFileName(copy, true, allowDot);
    return copy;
}

bool DiskObject::IsURLText(const Kel::String& text)
{
    return text.GetLength() > 5 && text[kURLSchemeSeparatorStart] == L':' &&
           text[kURLSchemeSeparatorStart + 1] == L'/' && text[kURLSchemeSeparatorStart + 2] == L'/';
}

void DiskFile::MakeNameLegal()
{
    Kel::String name = GetName(true);
    ReplaceIllegalNameCharacters(name);
    *this = DiskFile(GetParentFolder(), name);
}

// --- unique names ---

DiskFile DiskFile::MakeUnique(const DiskFolder& folder, const DiskObject& model, bool temporary)
{
    return MakeUnique(folder, model.GetNameWithoutExtension(), model.GetExtension(), temporary);
}

// Looks for a free name in the folder and creates no file itself. A trailing number in brackets is
// continued: "Report (4)" with "txt" tries "Report (5).txt", then "Report (6).txt". Plain "Report"
// tries "Report.txt" first and "Report (1).txt" next.
DiskFile DiskFile::MakeUnique(const DiskFolder& folder, const Kel::String& name, const Kel::String& extension,
                              bool temporary)
{
    if (temporary)
    {
        DiskFile candidate;
        // Name and extension are not used here. The loop stops at the first free candidate; after
        // the last attempt the final candidate is returned whether it exists or not.
        for (int attempt = 0; attempt < kMaxTemporaryCandidates; ++attempt)
        {
            std::wstring digits = L"temp";
            for (int i = 0; i < kTemporaryNameDigits; ++i)
                digits += static_cast<wchar_t>(L'0' + std::rand() % 10);
            candidate = DiskFile(folder, Kel::String(digits));
            if (!candidate.Exists())
                break;
        }
        return candidate;
    }

    Kel::String base = name;
    long number = 0;
    const int space = name.ReverseFind(L' ');
    if (space >= 0)
    {
        const Kel::String suffix = name.SubString(static_cast<size_t>(space) + 1);
        const size_t length = suffix.GetLength();
        // The length test also keeps length - 2 at one or more, so "()" is no number suffix and
        // the unsigned subtraction cannot wrap.
        if (length >= kMinNumberSuffixLength && suffix[0] == L'(' && suffix[length - 1] == L')' &&
            IsDigits(suffix.SubString(1, length - 2)))
        {
            base = name.SubString(0, static_cast<size_t>(space));
            number = std::wcstol(suffix.SubString(1, length - 2).c_str(), nullptr, 10) + 1;
        }
    }
    auto candidateFor = [&](long n) {
        const Kel::String stem = n == 0 ? base : base + L" (" + Number(n) + L")";
        return DiskFile(folder, stem + L"." + extension);
    };
    DiskFile candidate = candidateFor(number);
    // Counting stops at kMaxUniqueNumber, so the last candidate may still exist; a name that
    // starts at or above this limit is tried only once.
    while (candidate.Exists() && number < kMaxUniqueNumber)
    {
        ++number;
        candidate = candidateFor(number);
    }
    return candidate;
}

// --- relative and absolute paths ---

PathComponents DiskObject::SplitFolderPath(const DiskFolder& folder)
{
    // Climbs from the folder to the top, so names are collected deepest first and put in order at
    // the end. "/usr/lib" gives an empty component for the root, then "usr" and "lib".
    PathComponents reversed;
    DiskFolder current = folder;
    for (;;)
    {
        const DiskFolder parent = current.GetParentFolder();
        // The top folder is its own parent; this is the loop's only way out.
        if (parent.IsSame(current))
            break;
        reversed.push_back(current.GetNormalizedName());
        current = parent;
    }
    Kel::String top = current.GetPath();
    if (!top.IsEmpty() && top[top.GetLength() - 1] == L'/')
        top = top.SubString(0, top.GetLength() - 1);
    PathComponents components{top};
    components.insert(components.end(), reversed.rbegin(), reversed.rend());
    return components;
}

PathComponents DiskObject::SplitFilePath(const DiskObject& object)
{
    PathComponents components = SplitFolderPath(object.GetParentFolder());
    components.push_back(object.GetName(true));
    return components;
}

// Skips the shared leading components, climbs once for each base component left and descends
// through the rest of the target. Target "/a/b/c.txt" from base "/a/d" shares the root and "a",
// which gives "../b/c.txt". Empty text means no common start, an empty list or a target equal to
// the base.
Kel::String DiskObject::RelativePathFromComponents(const PathComponents& target, const PathComponents& base)
{
    if (target.empty() || base.empty())
        return Kel::String();
    size_t common = 0;
    while (common < target.size() && common < base.size() && target[common].EqualsNoCase(base[common]))
        ++common;
    if (common == 0)
        return Kel::String();
    std::wstring path;
    for (size_t i = common; i < base.size(); ++i)
        path += L"../";
    for (size_t i = common; i < target.size(); ++i)
    {
        path += target[i].c_str();
        path += L'/';
    }
    if (!path.empty() && path.back() == L'/')
        path.pop_back();
    return Kel::String(path);
}

// The path is read as a file and the base as a folder. On false the path is unchanged.
bool DiskObject::MakeRelativePath(Kel::String& path, const DiskFolder& base)
{
    const Kel::String relative = RelativePathFromComponents(SplitFilePath(DiskFile(path)), SplitFolderPath(base));
    if (relative.IsEmpty())
        return false;
    path = relative;
    return true;
}

Kel::String DiskObject::JoinPathComponents(const PathComponents& components)
{
    std::wstring path;
    for (const Kel::String& component : components)
    {
        path += component.c_str();
        path += L'/';
    }
    if (!path.empty())
        path.pop_back();
    return Kel::String(path);
}

void DiskObject::MakeAbsolutePath(Kel::String& path, const DiskFolder& base)
{
    path = DiskFolder::FromRelativePath(base, path).GetPath();
}

DiskFolder DiskFolder::GetExistingAncestor(const DiskObject& object, bool& reachedTop)
{
    DiskFolder current = object.GetParentFolder();
    DiskFolder previous;
    while (!current.Exists())
    {
        // A top folder that does not exist is its own parent, so without the comparison the climb
        // would never end.
        if (!current.IsSet() || current.IsSame(previous))
            break;
        previous = current;
        current = current.GetParentFolder();
    }
    // True when the climb stalled at the same folder twice. When it ended at an existing folder,
    // previous is a folder below that one or still unset.
    reachedTop = previous.IsSame(current);
    return current;
}
