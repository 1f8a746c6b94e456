#include "Platform/PlatformFileURL.h"

#include "Platform/PlatformFileSystem.h"

#include <vector>

namespace Platform {

namespace {

const char kScheme[] = "file://";
// Without the terminating NUL that sizeof counts, this is 7.
const size_t kSchemeLength = sizeof(kScheme) - 1;
const char kHexDigits[] = "0123456789ABCDEF";

bool IsPathCharacter(unsigned char c, bool slashAllowed)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@': return true;
        case '/': return slashAllowed;
        // "%", "?", "#", spaces and all bytes from 0x80 up end here and get escaped.
        default: return false;
    }
}

std::string Escape(const std::string& text, bool slashAllowed)
{
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned: a negative char would index outside kHexDigits. Byte 0xC3 gives
    // the digits 12 and 3, so "%C3".
    for (unsigned char c : text)
    {
        if (IsPathCharacter(c, slashAllowed))
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EscapePath(const std::string& path)
{
    return Escape(path, true);
}

bool DecodeEscapes(const std::string& text, std::string& out)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            decoded += text[i];
            continue;
        }
        // Two digits must follow, so "%4" at the end of the text is refused.
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        // Together with the loop's own step this passes the whole escape. Decoded bytes are not
        // looked at again: "%252F" becomes "%2F", not "/".
        i += 2;
    }
    // Swapping only at the end leaves out untouched on failure and lets text and out be the same
    // string.
    out.swap(decoded);
    return true;
}

// "/a/./b//../c" becomes "/a/c", and "a/../../b" becomes "../b". Links are not looked up, so ".."
// removes the name before it even if that is a link. A relative path that cancels out, such as
// "a/..", ends up empty.
std::string StandardisePath(const std::string& path)
{
    if (path.empty())
        return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // A kept ".." cannot be cancelled by the next one, so "../.." stays whole.
            if (!parts.empty() && parts.back() != "..")
            {
                parts.pop_back();
                continue;
            }
            if (absolute)
                continue; // the parent of the root is the root
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

std::string ResolvePath(const std::string& baseFolder, const std::string& relative)
{
    if (!relative.empty() && relative[0] == '/')
        return StandardisePath(relative);
    return StandardisePath(baseFolder + "/" + relative);
}

std::string PathToFileURL(const std::string& path, bool folder)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::string();
    std::string absolute = path;
    if (absolute[0] != '/')
    {
        const std::string current = GetCurrentFolder();
        if (current.empty())
            return std::string();
        absolute = current + (current.back() == '/' ? "" : "/") + absolute;
    }
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    std::string url = kScheme + EscapePath(absolute);
    if (folder && url.back() != '/')
        url += '/';
    return url;
}

std::string FileURLToPath(const std::string& url)
{
    if (url.compare(0, kSchemeLength, kScheme) != 0)
        return std::string();
    std::string rest = url.substr(kSchemeLength);
    // An optional host part: only the empty host and "localhost" name this machine.
    if (rest.compare(0, 9, "localhost") == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/')
        return std::string();
    std::string path;
    // "%00" decodes to a NUL, at which system calls would cut the path short.
    if (!DecodeEscapes(rest, path) || path.find('\0') != std::string::npos)
        return std::string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFileURL(const std::string& url)
{
    return !FileURLToPath(url).empty();
}

std::string AppendURLComponent(const std::string& folderURL, const std::string& name, bool folder)
{
    if (!IsFileURL(folderURL) || name.empty())
        return std::string();
    std::string url = folderURL;
    if (url.back() != '/')
        url += '/';
    // With the slash disallowed, the name "a/b" becomes "a%2Fb" and stays one component.
    url += Escape(name, false);
    if (folder)
        url += '/';
    return url;
}

} // namespace Platform
