/*
 * Keeps the process-wide state behind resource ids: the installed text and data providers, the
 * current resource file and the application name, each in a function-local static. A lookup passes
 * from a Load function to the installed provider, and without a provider it gives an empty result.
 * The String constructors at the end take the text of an id this way and fill its numbered
 * markers. An id made without a file records the current one at that moment, so
 * SetCurrentResourceFile has to come before the ids that should carry it.
 */
#include "Utils/ResId.h"

#include "Utils/ByteBuffer.h"
#include "Utils/StringConversions.h"
#include "Utils/StringReplace.h"
#include "Utils/TextEncodings.h"

#include <cstring>
#include <string>

namespace {

const wchar_t kAppMarker[] = L"%app";
const int kSystemCodePage = -1;
const wchar_t kArgumentMarker = L'%';

struct ResourceState
{
    ResIdStringProvider* stringProvider = nullptr;
    ResIdDataProvider* dataProvider = nullptr;
    ResFileRef currentFile = 0;
    bool switching = false;
    int16_t previousFile = 0;
    bool useBundleIdentifier = false;
};

// The static is made on the first call, so an id built during the static initialization of another
// unit already finds a ready state.
ResourceState& State()
{
    static ResourceState state;
    return state;
}

Kel::String& BundleIdentifier()
{
    static Kel::String identifier;
    return identifier;
}

Kel::String& ApplicationName()
{
    static Kel::String name;
    return name;
}

// This system has no resource-file manager: the file the manager would report as
// current is kept here, so switching and restoring behave as they would there.
ResFileRef& ActiveResourceFile()
{
    static ResFileRef active = 0;
    return active;
}

void UseResFile(ResFileRef file)
{
    ActiveResourceFile() = file;
}
ResFileRef CurResFile()
{
    return ActiveResourceFile();
}

} // namespace

// Copies the current file at construction; a later SetCurrentResourceFile does not change ids that
// exist already.
ResId::ResId() : m_Id(0), m_ResourceFile(State().currentFile)
{
}
ResId::ResId(int id) : m_Id(id), m_ResourceFile(State().currentFile)
{
}
ResId::ResId(ResFileRef file, int id) : m_Id(id), m_ResourceFile(file)
{
}
ResId::ResId(const Kel::String& name) : m_Name(name), m_Id(0), m_ResourceFile(State().currentFile)
{
}
ResId::ResId(ResFileRef file, const Kel::String& name) : m_Name(name), m_Id(0), m_ResourceFile(file)
{
}

// The number decides first, so id 2 sorts before id 10 whatever their names. Ids built from a name
// carry 0 until SetId, and among those the name decides. The resource file takes no part: two ids
// that differ only in their file are the same key in an ordered container.
bool ResId::operator<(const ResId& other) const
{
    if (m_Id != other.m_Id)
        return m_Id < other.m_Id;
    return CompareText(m_Name.c_str(), other.m_Name.c_str()) < 0;
}

void SetResIdStringProvider(ResIdStringProvider* provider)
{
    State().stringProvider = provider;
}
ResIdStringProvider* GetResIdStringProvider()
{
    return State().stringProvider;
}
void SetResIdDataProvider(ResIdDataProvider* provider)
{
    State().dataProvider = provider;
}
ResIdDataProvider* GetResIdDataProvider()
{
    return State().dataProvider;
}

Kel::String LoadResIdString(const ResId& id)
{
    ResIdStringProvider* provider = State().stringProvider;
    if (!provider)
        return Kel::String();
    return provider->GetString(id);
}

wchar_t* NewResIdWideText(const ResId& id)
{
    Kel::String text = LoadResIdString(id);
    wchar_t* copy = new wchar_t[text.GetLength() + 1];
    // One character more than the length is copied, so the NUL comes along. memcpy counts bytes,
    // hence the factor sizeof(wchar_t).
    std::memcpy(copy, text.c_str(), (text.GetLength() + 1) * sizeof(wchar_t));
    return copy;
}

bool LoadResIdData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer& buffer)
{
    data = nullptr;
    length = 0;
    ResIdDataProvider* provider = State().dataProvider;
    if (!provider)
        return false;
    return provider->GetData(id, type, data, length, buffer);
}

Kel::String LoadResIdText(const ResId& id, ResType type)
{
    ByteBuffer buffer;
    const void* data = nullptr;
    int length = 0;
    Kel::String text;
    // A length of 0 or less gives an empty text even when the provider reports success.
    if (!LoadResIdData(id, type, data, length, buffer) || length <= 0)
        return text;
    // The provider can answer in two ways: a pointer in data, whose length is taken as given, or
    // null data with the bytes placed in buffer.
    const char* bytes = data ? static_cast<const char*>(data) : reinterpret_cast<const char*>(buffer.GetData());
    // For bytes in the buffer the reported length is only an upper limit: a length of 50 with 20
    // bytes held reads 20.
    if (!data && length > buffer.GetLength())
        length = buffer.GetLength();
    text.AssignBytes(bytes, static_cast<size_t>(length), kSystemCodePage);
    return text;
}

// The marker is "%" and the decimal number, so n = 12 looks for "%12". A second call runs over the
// result of the first and therefore also sees markers that came in with the earlier argument;
// SubstituteArguments below avoids that.
Kel::String SubstituteArgument(const Kel::String& text, int n, const Kel::String& argument)
{
    return StringUtils::ReplaceAll(text, Kel::String(L"%") + Kel::String(std::to_wstring(n)), argument);
}

void SetApplicationName(const Kel::String& name)
{
    ApplicationName() = name;
}
Kel::String GetApplicationName()
{
    return ApplicationName();
}

Kel::String ReplaceAppName(const Kel::String& text)
{
    return StringUtils::ReplaceAll(text, Kel::String(kAppMarker), ApplicationName());
}

AnsiString ReplaceAppName(const AnsiString& text)
{
    static const AnsiString marker("%app");
    // Converted once and then kept, so the name has to be set before the first narrow call. The
    // wide overload reads the name anew on each call.
    static const AnsiString name = StringToUTF8(ApplicationName());
    return StringUtils::ReplaceAll(text, marker, name);
}

void SetUseBundleIdentifier(bool use)
{
    State().useBundleIdentifier = use;
}
void SetBundleIdentifier(const Kel::String& identifier)
{
    BundleIdentifier() = identifier;
}

Kel::String LoadBundleString(const ResId& id)
{
    // There are no bundle string tables here: every id reads as its key, as it
    // does on the original platform when no table holds it.
    return Kel::String(std::to_wstring(id.GetId()));
}

// Sets both the file that new ids record and the active one. SwitchToResourceFile moves only the
// active one, so the two can differ between a switch and its restore.
void SetCurrentResourceFile(ResFileRef file)
{
    State().currentFile = file;
    UseResFile(file);
}

ResFileRef GetCurrentResourceFile()
{
    return State().currentFile;
}

void SetResourceFileSwitching(bool on)
{
    State().switching = on;
}

// With switching on and file 3 active, an id of file 7 stores 3 as the previous file and makes 7
// active; RestoreResourceFile then goes back to 3. Only one earlier file is remembered.
void SwitchToResourceFile(const ResId& id)
{
    ResourceState& state = State();
    if (!state.switching || id.GetResourceFile() == 0 || id.GetResourceFile() == CurResFile())
        return;
    state.previousFile = static_cast<int16_t>(CurResFile());
    UseResFile(id.GetResourceFile());
}

// Acts only while switching is on, so the flag has to stay set between a switch and its restore.
void RestoreResourceFile()
{
    ResourceState& state = State();
    if (state.switching && state.previousFile != CurResFile())
        UseResFile(state.previousFile);
}

namespace {

// Fills the markers "%1" .. "%<n>" of the text in one pass over the text itself: an
// argument's own text is never searched again, so markers inside arguments stay as
// they are. At each marker the lowest matching number wins, so with one argument
// "%10" reads as argument 1 followed by "0".
Kel::String SubstituteArguments(const Kel::String& text, const std::vector<Kel::String>& arguments)
{
    if (arguments.empty())
        return text;
    std::vector<std::wstring> markers;
    // Markers count from 1 and the vector from 0: markers[0] is "1" and belongs to arguments[0].
    for (size_t i = 1; i <= arguments.size(); ++i)
        markers.push_back(std::to_wstring(i));
    std::wstring out;
    const wchar_t* chars = text.c_str();
    const size_t length = text.GetLength();
    for (size_t at = 0; at < length;)
    {
        bool replaced = false;
        if (chars[at] == kArgumentMarker)
        {
            for (size_t i = 0; i < markers.size(); ++i)
            {
                const std::wstring& digits = markers[i];
                // The characters left after the '%' are counted first, so the comparison stays
                // inside the text. A '%' at the very end leaves 0 and matches nothing.
                if (length - at - 1 >= digits.size() &&
                    digits.compare(0, digits.size(), chars + at + 1, digits.size()) == 0)
                {
                    out.append(arguments[i].c_str(), arguments[i].GetLength());
                    // Steps over the '%' and its digits: in "a%1b" with the argument "XY", at goes
                    // from 1 to 3 and out holds "aXY".
                    at += 1 + digits.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A '%' without a matching number is copied like any other character, so "100%" stays
        // whole, as does "%3" with two arguments.
        if (!replaced)
            out += chars[at++];
    }
    return Kel::String(out);
}

} // namespace

namespace Kel {

// The new[] array goes straight into AdoptBuffer and is not deleted here.
String::String(const ResId& id) : String(String::AdoptBuffer(NewResIdWideText(id)))
{
}

String::String(const ResId& id, const String& argument1) :
    String(SubstituteArguments(String(id), std::vector<String>{argument1}))
{
}

// Both arguments are filled in the same pass: "%1 of %2" with "3" and "9" gives "3 of 9", and a
// first argument that reads "%2" stays as it is.
String::String(const ResId& id, const String& argument1, const String& argument2) :
    String(SubstituteArguments(String(id), std::vector<String>{argument1, argument2}))
{
}

String::String(const ResId& id, const std::vector<String>& arguments) :
    String(SubstituteArguments(String(id), arguments))
{
}

} // namespace Kel
