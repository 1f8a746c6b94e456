// The teacher password as the server compares it: the MD5 digest of the password's
// Windows-1252 bytes, the rule the documented recipe for the command line follows too. A
// character that code page cannot hold would become '?', so two different passwords
// (or a password and "?") would share one digest, and a NUL would cut the password
// short: such a password is refused instead. The texts and digests are never logged or
// shown.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

namespace TeacherPasswordText {

// The password's Windows-1252 bytes, exactly as typed (blanks kept). False, and bytes
// left empty, when a character has no Windows-1252 form. (A text holds no NUL: the
// dialogs refuse a field that held one, EditControl::HoldsNul.)
bool ToCodePage1252(const Kel::String& password, AnsiString& bytes);

// The 32 lower-case hexadecimal digits the server keeps for the password. False, and
// digest left empty, when the password has no Windows-1252 form.
bool Digest(const Kel::String& password, AnsiString& digest);

// "The password contains characters that cannot be used in a teacher password": the
// message for a password ToCodePage1252 refuses.
Kel::String UnrepresentableMessage();

} // namespace TeacherPasswordText
