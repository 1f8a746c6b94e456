#include "NetworkTestHelpers.h"

#include "Utils/Network/SimpleUDPSocket.h"

#include <gtest/gtest.h>
#include <vector>

using namespace NetworkTest;

namespace
{
TEST(SimpleUDPSocketSlow, ReceiveTimesOutWithZero)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    std::vector<unsigned char> bytes = {7};
    EXPECT_EQ(0, receiver.ReceiveBytes(bytes, nullptr, 1));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(receiver.WaitForData(1));
}
} // namespace
