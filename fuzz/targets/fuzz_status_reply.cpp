// libFuzzer target; the seed corpus is fuzz/corpus/status_reply/.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEntries::PrepareEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzEntries::StatusReply(data, size);
}
