// The receiving side of the classroom file streams, as far as a session without
// the stream transfer goes: announced streams are declined and file requests
// answered with "not sending".
#include "Protocol/QuorvisClient.h"

#include "Protocol/QVMessageTags.h"

Error QuorvisClient::ReceiveFileStreams(int32_t /*senderId*/, const std::vector<Kel::String>& /*names*/,
                                        int32_t /*value*/, bool /*requested*/)
{
    SendMessage(QVTag::StreamsReady, {"0"});
    return kNoError;
}

void QuorvisClient::HandleFileRequest(int32_t /*requesterId*/, int32_t /*value*/)
{
    SendMessage(QVTag::FileRequestAnswer, {"0"});
}
