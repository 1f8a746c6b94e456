/*
 * Holds one message's parts and has ReadDatagramMessage fill the tag and arguments from raw bytes.
 */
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
    // With two arguments, index 2 gives the empty text, so a caller cannot tell a missing argument
    // from an empty one without GetArgumentCount.
    return index < m_Arguments.size() ? m_Arguments[index] : std::string();
}

long QVMessage::ReadDatagram(const unsigned char* bytes, size_t length)
{
    // An empty datagram leaves the message as it was.
    if (!bytes || length == 0)
        return 0;
    return ReadDatagramMessage(bytes, length, m_Tag, m_Arguments);
}
