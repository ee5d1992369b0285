// Losing the system bus under a running service: the exception of the loop
// that notices first (the service's own or the logind client's) ends it with
// status 2 after a full teardown. Kills this test's bus, so it has a program
// of its own.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

TEST(ServiceBusLoss, LoopExceptionGivesStatusTwoAndRemovesTheSegment) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    pid_t busPid = 0;
    std::ifstream(testTmp() + "/pid") >> busPid;
    ASSERT_GT(busPid, 0);
    ASSERT_EQ(::kill(busPid, SIGTERM), 0);

    EXPECT_EQ(service.process().wait(), 2) << service.process().output();
    const auto lines = service.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Event loop has raised exception: ", 0) == 0 ||
               l.rfind("LoginCtl: event loop has raised exception: ", 0) == 0;
    })) << service.process().output();
    EXPECT_FALSE(shmExists());
}
