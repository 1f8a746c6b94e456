#include "Protocol/SerialiseMessage.h"

#include "Protocol/QVMessageTags.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

long SerialiseMessage(std::vector<unsigned char>& buffer, const std::vector<std::string>& strings)
{
    long total = 0;
    for (const auto& s : strings)
        total += static_cast<long>(s.empty() ? 1 : s.size()) + 1;
    buffer.assign(static_cast<size_t>(total), 0);
    size_t pos = 0;
    for (const auto& s : strings)
    {
        if (s.empty())
        {
            buffer[pos++] = QVProtocol::kEmptyArgumentByte;
        }
        else
        {
            std::memcpy(&buffer[pos], s.data(), s.size());
            pos += s.size();
        }
        buffer[pos++] = 0;
    }
    return total;
}

bool FitsInDatagram(long packedLength)
{
    return packedLength > 0 && packedLength <= QVProtocol::kMaxDatagramBytes;
}

std::string EmptyArgumentString()
{
    return std::string(1, static_cast<char>(QVProtocol::kEmptyArgumentByte));
}

void AppendTextWithNul(std::vector<unsigned char>& buffer, const std::string& text)
{
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.push_back(0);
}

long ReadDatagramMessage(const unsigned char* bytes, size_t length, std::string& tag,
                         std::vector<std::string>& arguments)
{
    if (!bytes || length == 0)
        return 0;
    const size_t limit = std::min(length, static_cast<size_t>(QVProtocol::kMaxDatagramBytes));
    auto stringAt = [&](size_t pos) {
        const void* nul = std::memchr(bytes + pos, 0, limit - pos);
        size_t end = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes) : limit;
        return std::string(reinterpret_cast<const char*>(bytes + pos), end - pos);
    };
    tag = stringAt(0);
    arguments.clear();
    size_t pos = tag.size() + 1;
    while (pos < limit)
    {
        std::string s = stringAt(pos);
        if (s.empty())
            break;
        pos += s.size() + 1;
        if (s.size() == 1 && static_cast<unsigned char>(s[0]) == QVProtocol::kEmptyArgumentByte)
            s.clear();
        arguments.push_back(std::move(s));
    }
    return static_cast<long>(std::min(pos, limit));
}

long long ProtocolNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

int ProtocolInt(const std::string& text)
{
    return static_cast<int>(ProtocolNumber(text));
}
