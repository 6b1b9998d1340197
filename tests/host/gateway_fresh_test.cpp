// The gateway's state before any GateAttach, in a process of its own so that
// no other test has touched it.
#include <gtest/gtest.h>

#include <cstring>

#include "host/gateway.h"

TEST(FreshGatewayTest, BeforeAttachEveryRequestYieldsNoHostWithCookieZero) {
    EXPECT_EQ(GateLastResult(), 0) << "before any request";
    GateDataRecord data;
    std::memset(&data, 0xCC, sizeof data);
    EXPECT_EQ(GateGetData(&data), GATE_NO_HOST);
    EXPECT_EQ(data.header.cookie, 0u);
    EXPECT_EQ(GateLastResult(), GATE_NO_HOST);
}
