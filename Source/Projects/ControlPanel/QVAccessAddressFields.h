// The four octet fields of the access-control page and the address pattern they form,
// such as "192.168.*.*". A field holds a number 0 to 255, nothing, or a star.
#pragma once

#include "Utils/KelString.h"

enum QVAddressFieldKind
{
    FIELD_NUMBER = 0,   // value 0..255
    FIELD_EMPTY = 1,    // stands for "*" when no field holds a star
    FIELD_WILDCARD = 2, // starts with "*", whatever follows
    FIELD_INVALID = 3
};

struct QVAddressField
{
    QVAddressFieldKind kind = FIELD_INVALID;
    int value = 0; // FIELD_NUMBER only
};

// One field as typed, blanks around it ignored: " 10 " is 10, "007" is 7, "*9" a star;
// a sign, a letter, an inner blank or a value above 255 is invalid.
QVAddressField ReadAddressField(const Kel::String& text);

// The fields form a pattern: the first is not empty, none is invalid, and stars and
// empty fields are not mixed.
bool IsAddressValid(const QVAddressField (&fields)[4]);

// The fields joined by ".": a number in decimal, an empty field or a star as "*", an
// invalid field as nothing.
Kel::String MakeAddressPattern(const QVAddressField (&fields)[4]);

// Why the fields give no pattern the server takes, as one sentence for a person, in
// the words of what was typed (an empty field is named as such, not as the "*" it
// stands for); the server's own reason (QuorvisSettings::AddressPatternProblem) for
// the pattern they form otherwise. Empty when they give one.
Kel::String AddressFieldsProblem(const QVAddressField (&fields)[4]);
