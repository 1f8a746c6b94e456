/*
 * Turns four typed octet fields into an address pattern, or into a sentence saying why they form
 * none. ReadAddressField sorts each text into a kind, MakeAddressPattern joins the kinds, and
 * AddressFieldsProblem checks the typed combination first and asks the protocol's own check last.
 */
#include "Projects/ControlPanel/QVAccessAddressFields.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QuorvisSettings.h"

namespace {

constexpr int kMaxOctet = 255;
constexpr size_t kFieldCount = 4;

const wchar_t kInvalidField[] = L"Each field holds a number from 0 to 255, a * or nothing.";
const wchar_t kFirstFieldEmpty[] = L"The first field is empty: type a number from 0 to 255, or * for every address.";
const wchar_t kEmptyAndStar[] =
    L"Fields left empty stand for *: leave every field after the numbers empty, or type * in each.";
const wchar_t kEmptyBeforeNumber[] =
    L"A field is empty before a number: an empty field stands for *, and a number after a * is never compared.";

// The value of an all-digit text, or -1 once it passes kMaxOctet (so that a long run
// of digits cannot overflow into a small number); leading zeros count for nothing.
int OctetValue(const Kel::String& digits)
{
    // Stopping at the first value above 255 keeps the sum small: "2560" gives 2, 25, 256 and
    // returns there.
    int value = 0;
    for (size_t i = 0; i < digits.GetLength(); ++i)
    {
        value = value * 10 + (digits[i] - L'0');
        if (value > kMaxOctet)
            return -1;
    }
    return value;
}

} // namespace

QVAddressField ReadAddressField(const Kel::String& text)
{
    const Kel::String field = text.Trim();
    QVAddressField result;
    if (field.IsEmpty())
        result.kind = FIELD_EMPTY;
    else if (field[0] == L'*')
        result.kind = FIELD_WILDCARD;
    else if (field.IsAllDigits() && OctetValue(field) >= 0)
    {
        result.kind = FIELD_NUMBER;
        result.value = OctetValue(field);
    }
    // A text that matched no branch, such as "256" or "1a", leaves with the default kind,
    // FIELD_INVALID.
    return result;
}

bool IsAddressValid(const QVAddressField (&fields)[4])
{
    bool empty = false;
    bool wildcard = false;
    for (const QVAddressField& field : fields)
    {
        if (field.kind == FIELD_INVALID)
            return false;
        empty = empty || field.kind == FIELD_EMPTY;
        wildcard = wildcard || field.kind == FIELD_WILDCARD;
    }
    // "10" and three empty fields pass; "10", "*" and two empty fields do not.
    return fields[0].kind != FIELD_EMPTY && !(empty && wildcard);
}

Kel::String MakeAddressPattern(const QVAddressField (&fields)[4])
{
    Kel::String pattern;
    for (size_t i = 0; i < 4; ++i)
    {
        if (i > 0)
            pattern += L'.';
        if (fields[i].kind == FIELD_NUMBER)
            pattern += Kel::String::FromInt(fields[i].value);
        else if (fields[i].kind != FIELD_INVALID)
            pattern += L'*';
    }
    return pattern;
}

Kel::String AddressFieldsProblem(const QVAddressField (&fields)[4])
{
    bool empty = false;
    bool wildcard = false;
    for (size_t i = 0; i < kFieldCount; ++i)
    {
        if (fields[i].kind == FIELD_INVALID)
            return kInvalidField;
        // Only empty fields to the left count: "10", "", "5" gives the message on the number,
        // while "", "5" blames the first field.
        if (fields[i].kind == FIELD_NUMBER && empty)
            return fields[0].kind == FIELD_EMPTY ? kFirstFieldEmpty : kEmptyBeforeNumber;
        empty = empty || fields[i].kind == FIELD_EMPTY;
        wildcard = wildcard || fields[i].kind == FIELD_WILDCARD;
    }
    if (fields[0].kind == FIELD_EMPTY)
        return kFirstFieldEmpty;
    if (empty && wildcard)
        return kEmptyAndStar;
    // What gets here holds no invalid field and no empty one mixed with a star, so the pattern has
    // four full parts, such as "10.*.*.*".
    return FromUTF8(QuorvisSettings::AddressPatternProblem(ToUTF8(MakeAddressPattern(fields))));
}
