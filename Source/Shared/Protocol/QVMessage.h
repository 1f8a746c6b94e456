#pragma once

// One received protocol message: its tag, the sender's address and port, and its
// arguments (empty arguments restored).

#include "Utils/Network/KNIPAddr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QVMessage
{
public:
    // Empty tag, sender 0.0.0.0 port 0, no arguments, sequence number 0.
    QVMessage();
    QVMessage(const std::string& tag, const KNIPAddr& sender, const std::vector<std::string>& arguments);

    const std::string& GetTag() const { return m_Tag; }
    void SetTag(const std::string& tag) { m_Tag = tag; }
    const KNIPAddr& GetSender() const { return m_Sender; }
    void SetSender(const KNIPAddr& sender) { m_Sender = sender; }
    const std::vector<std::string>& GetArguments() const { return m_Arguments; }
    std::vector<std::string>& GetArguments() { return m_Arguments; }
    void SetArguments(const std::vector<std::string>& arguments) { m_Arguments = arguments; }
    // The server numbers the datagrams it reads 1, 2, 3 ...; a client leaves 0.
    int32_t GetSequenceNumber() const { return m_SequenceNumber; }
    void SetSequenceNumber(int32_t number) { m_SequenceNumber = number; }

    size_t GetArgumentCount() const { return m_Arguments.size(); }
    // The argument at index, or the empty text when the message has fewer.
    std::string GetArgument(size_t index) const;

    // Reads tag and arguments from one received datagram (the sender is left as
    // it is). Returns the bytes taken; 0 for an empty datagram (the message is
    // then unchanged).
    long ReadDatagram(const unsigned char* bytes, size_t length);

private:
    std::string m_Tag;
    KNIPAddr m_Sender;
    std::vector<std::string> m_Arguments;
    int32_t m_SequenceNumber;
};
