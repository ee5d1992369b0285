#pragma once

// The logind stand-in and morvsvc on the test's private bus, for tests that
// need the control program's data store.

#include "Harness.hpp"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/GuiDataStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

class RunningService {
public:
    // logindArgs go to the logind stand-in (for example
    // "--no-shutdown-on-reboot", so that a reboot request leaves the service
    // running).
    explicit RunningService(std::vector<std::string> logindArgs = {})
        : logind_(std::make_unique<orvel::test::LogindStandin>(std::move(logindArgs))), service_({MORVSVC_PROGRAM}) {
        EXPECT_TRUE(orvel::test::waitForBusName("com.tavolab.morvsvc")) << service_.output();
    }
    // Beside Debian's own logind over the beds, in place of the stand-in.
    explicit RunningService(std::unique_ptr<orvel::test::RealLogind> realLogind)
        : realLogind_(std::move(realLogind)), service_({MORVSVC_PROGRAM}) {
        EXPECT_TRUE(orvel::test::waitForBusName("com.tavolab.morvsvc")) << service_.output();
    }
    ~RunningService() {
        service_.signal(SIGTERM);
        service_.wait();
    }

    orvel::test::LogindStandin& logind() { return *logind_; }
    orvel::test::RealLogind& realLogind() { return *realLogind_; }
    orvel::test::ChildProcess& service() { return service_; }

private:
    std::unique_ptr<orvel::test::LogindStandin> logind_;
    std::unique_ptr<orvel::test::RealLogind> realLogind_;
    orvel::test::ChildProcess service_;
};

// The fake engine bound as the program's engine: the data store names its
// settings file after the engine's workplace number.
class BoundFakeEngine {
public:
    BoundFakeEngine() {
        auto* engine = new OrvelqvLibRealImplementation(QStringLiteral(ORVEL_FAKE_ENGINE_DIR));
        EXPECT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
    }
    ~BoundFakeEngine() { OrvelqvLibSingleton::restoreInstance(); }
};

// The program's data store as it opens at start: the service beside it and
// the fake engine bound. The engine goes before the service.
class ServiceStore {
public:
    ServiceStore() { EXPECT_EQ(GuiDataStore::open(nullptr), ""); }
    RunningService& service() { return service_; }

private:
    RunningService service_;
    BoundFakeEngine engine_;
};
