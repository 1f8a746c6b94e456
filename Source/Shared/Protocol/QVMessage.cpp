#include "Protocol/QVMessage.h"

#include "Protocol/SerialiseMessage.h"

QVMessage::QVMessage() : m_SequenceNumber(0)
{
}

QVMessage::QVMessage(const std::string& tag, const KNIPAddr& sender, const std::vector<std::string>& arguments) :
    m_Tag(tag),
    m_Sender(sender),
    m_Arguments(arguments),
    m_SequenceNumber(0)
{
}

std::string QVMessage::GetArgument(size_t index) const
{
    return index < m_Arguments.size() ? m_Arguments[index] : std::string();
}

long QVMessage::ReadDatagram(const unsigned char* bytes, size_t length)
{
    std::string tag;
    std::vector<std::string> arguments;
    long taken = ReadDatagramMessage(bytes, length, tag, arguments);
    if (taken > 0)
    {
        m_Tag = std::move(tag);
        m_Arguments = std::move(arguments);
    }
    return taken;
}
