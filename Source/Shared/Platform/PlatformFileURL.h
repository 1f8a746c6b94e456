#pragma once

// The text form of file locations: "file://" followed by the absolute path, every byte
// outside the path character set escaped as "%XX" (upper-case hex); a folder ends with "/".
// One fixed form, since stored location texts are compared and read back.

#include <string>

namespace Platform {

// The URL of a path (UTF-8). A relative path is taken from the current folder.
// Empty for an empty path or one holding a NUL.
std::string PathToFileURL(const std::string& path, bool folder);

// The path of a file URL, escapes decoded, without a trailing "/" (the root stays "/").
// Empty when the text is not a file URL of the form above or holds a bad escape.
std::string FileURLToPath(const std::string& url);

// True when the text parses as a file URL (FileURLToPath gives a path).
bool IsFileURL(const std::string& url);

// The URL of a folder with one more path component appended; every byte of the name
// is escaped as a component requires ("/" and "%" included, so the name never splits
// or decodes into something else). Ends with "/" when folder. Empty on failure.
std::string AppendURLComponent(const std::string& folderURL, const std::string& name, bool folder);

// "%XX" escapes of every byte outside the path character set.
std::string EscapePath(const std::string& path);
// Decodes every "%XX"; false (and out untouched) when a "%" starts no valid escape.
bool DecodeEscapes(const std::string& text, std::string& out);

// A path with repeated "/", "." and resolvable ".." components removed and no trailing
// "/" (the root stays "/"). A relative path stays relative.
std::string StandardisePath(const std::string& path);

// The relative path resolved against an absolute base folder path, standardised.
std::string ResolvePath(const std::string& baseFolder, const std::string& relative);

} // namespace Platform
