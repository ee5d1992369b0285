// SIGTERM, SIGINT and SIGHUP end a host of the real engine as they end
// orvelctl: the blinking keyboard's lights are put back. The host runs over
// this program's test bed, whose node the test reads.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "Harness.hpp"
#include "LightWrites.hpp"
#include "MockMachine.hpp"

namespace {

using namespace std::chrono_literals;

const SamplePcMachine machine({"engine/lit-keyboards.umockdev"});

TEST(EndingSignals, EachPutsTheBlinkingLightsBack) {
    const int node = machine->nodeFd("/dev/input/event90");
    ASSERT_GE(node, 0);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        orvel::test::ChildProcess host({ENDING_SIGNALS_HOST, "/sys/devices/virtual/input/input90/event90"});
        ASSERT_TRUE(host.waitForOutput("blinking", 60s)) << host.output();
        std::string written = readWritten(node, 2 * kNum.size(), 0ms);
        host.signal(sig);
        EXPECT_EQ(host.wait(60s), 0) << host.output();
        written += readWritten(node, 0, 500ms);
        const std::string seen = steps(written);
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen.substr(0, 2), "NC");
        // Lights of the mocked node cannot be read: they were all off.
        EXPECT_EQ(seen.back(), '0') << seen;
    }
}

// A second signal ends at once a program that hangs in its ending, as it
// would without the handler: nobody has to reach for SIGKILL.
TEST(EndingSignals, ASecondEndsAProgramStuckInItsEnding) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        orvel::test::ChildProcess host(
            {ENDING_SIGNALS_HOST, "--stuck-ending", "/sys/devices/virtual/input/input90/event90"});
        ASSERT_TRUE(host.waitForOutput("blinking", 60s)) << host.output();
        host.signal(SIGTERM);
        ASSERT_TRUE(host.waitForOutput("ending", 60s)) << host.output();
        host.signal(sig);
        EXPECT_EQ(host.wait(60s), 128 + sig) << host.output();
    }
}

}  // namespace
