// The connect probe used at start-up to tell whether the network is there.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Net.h"
#include "support/Ports.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testing_support::LoopbackPort;

TEST(TcpProbe, ConnectsToAnOpenPort) {
    LoopbackPort open(true);
    EXPECT_TRUE(plat::tcpProbe("127.0.0.1", open.port, 1000));
    EXPECT_TRUE(plat::tcpProbe("localhost", open.port, 1000));
}

TEST(TcpProbe, FailsWithinAboutItsTimeOut) {
    LoopbackPort closed(false);
    struct Case {
        const char* what;
        std::string host;
        int port;
        long timeoutMs;
        std::chrono::milliseconds bound;
    };
    const Case cases[] = {
        // Refused at once, long before the time-out.
        {"closed port", "127.0.0.1", closed.port, 5000, 2500ms},
        // An empty label is refused by the resolver itself, before any query
        // leaves the machine.
        {"unresolvable name", "no..such.host.invalid", 80, 1000, 3000ms},
        {"empty name", "", 80, 1000, 3000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto start = Clock::now();
        EXPECT_FALSE(plat::tcpProbe(c.host, c.port, c.timeoutMs));
        EXPECT_LT(Clock::now() - start, c.bound);
    }
}

TEST(TcpProbe, ZeroTimeOutGivesUpWithoutTrying) {
    LoopbackPort open(true);
    auto start = Clock::now();
    EXPECT_FALSE(plat::tcpProbe("127.0.0.1", open.port, 0));
    EXPECT_LT(Clock::now() - start, 2s);
}

}  // namespace
