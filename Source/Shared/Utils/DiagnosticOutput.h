#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <ostream>
#include <string>

// To the assertion logger (empty category) when LogAsserts is on and the slot holds one.
void LogDiagnostic(const char* file, unsigned line, const wchar_t* text);
// To the category logger, when it exists and the category is on.
void LogToCategory(int category, const char* file, unsigned line, const wchar_t* text);
// The text to the process's error stream (UTF-8).
void WriteToErrorStream(const wchar_t* text);

std::wostream& operator<<(std::wostream& stream, const Kel::String& text);
// The narrow text widened character by character with the default locale.
std::wostream& operator<<(std::wostream& stream, const AnsiString& text);

// Character by character with the default locale; '#' where a character has no narrow form.
std::string NarrowText(const std::wstring& text);
std::wstring WidenText(const std::string& text);

// Fixed-size primitives that never allocate. The caller passes texts shorter than
// the limit and a destination with room for the result.
const int kWideNumberLimit = 128;
void IntToWideText(int value, wchar_t* buffer);
void CopyWideText(wchar_t* destination, const wchar_t* source, int limit);
void AppendWideText(wchar_t* destination, const wchar_t* source, int limit);
void AppendWideNumber(wchar_t* destination, const wchar_t* source, int value);
