// The multiseat switch with a reboot when the service's answer to `reboot`
// does not come within the engine's bound: a stand-in of the service holds
// that answer until the engine has asked what it did, which the engine does
// only once its bound is over. A slow answer is no refusal: nothing stored
// changes, and the result says whether the reboot is under way.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "Harness.hpp"
#include "MorvSvc_adaptor.h"
#include "OqvExports.hpp"

namespace {

constexpr const char* kStored = R"({"Devices":[],"Terminals":[{"index":1},{"index":2}],"MaxTerminals":2,"ServiceEnabled":0})";

// What the service did with the reboot before it would have answered.
enum class Outcome {
    Refused,         // answered at once with its error
    RebootAsked,     // attached the seats, logind took the reboot (flag gone)
    RebootNotAsked,  // the attachment or logind failed (flag stays)
    LeftTheBus,      // the shutdown that followed ended it
};

class LateService final : public sdbus::AdaptorInterfaces<com::tavolab::MorvSvc_adaptor> {
public:
    LateService(sdbus::IConnection& connection, Outcome outcome)
        : AdaptorInterfaces(connection, "/com/tavolab/morvsvc"), connection_(connection), outcome_(outcome) {
        registerAdaptor();
    }
    ~LateService() { unregisterAdaptor(); }

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    std::uint32_t storedMode() {
        std::lock_guard<std::mutex> hold(mutex_);
        return jsonUnsignedOr(*parseConfigText(stored_), "ServiceEnabled", 9);
    }
    void clearCalls() {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.clear();
    }

private:
    void record(const std::string& call) {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back(call);
    }
    void save_config(sdbus::Result<>&& result, std::string config) override {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            calls_.push_back("save_config");
            stored_ = std::move(config);
            flag_ = true;
        }
        result.returnResults();
    }
    std::string read_config() override {
        record("read_config");
        std::lock_guard<std::mutex> hold(mutex_);
        return stored_;
    }
    void reboot(sdbus::Result<>&& result) override {
        record("reboot");
        std::lock_guard<std::mutex> hold(mutex_);
        switch (outcome_) {
            case Outcome::Refused:
                throw sdbus::Error("org.freedesktop.login1.OperationInProgress", "busy");
            case Outcome::RebootAsked:
                flag_ = false;
                break;
            case Outcome::RebootNotAsked:
                break;
            case Outcome::LeftTheBus:
                connection_.releaseName("com.tavolab.morvsvc");
                break;
        }
        held_.emplace(std::move(result));
    }
    bool seat_info_updated() override {
        record("seat_info_updated");
        std::lock_guard<std::mutex> hold(mutex_);
        // The engine asks only once its bound is over: the held answer comes now, too late.
        if (held_) {
            if (outcome_ == Outcome::RebootNotAsked) {
                held_->returnError(sdbus::Error("com.tavolab.MorvSvc", "Attach devices error: no"));
            } else {
                held_->returnResults();
            }
            held_.reset();
        }
        return flag_;
    }
    void create_dir(sdbus::Result<>&& r, std::string, bool) override { r.returnResults(); }
    void set_permissions(sdbus::Result<>&& r, std::string, int32_t, bool) override { r.returnResults(); }
    void write_file(sdbus::Result<>&& r, std::string, bool, std::vector<uint8_t>) override { r.returnResults(); }
    void read_file(sdbus::Result<std::vector<uint8_t>>&& r, std::string, bool) override { r.returnResults({}); }
    void remove_path(sdbus::Result<>&& r, std::string, bool) override { r.returnResults(); }

    sdbus::IConnection& connection_;
    const Outcome outcome_;
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::string stored_ = kStored;
    bool flag_ = false;
    std::optional<sdbus::Result<>> held_;
};

// Served by its connection's own thread, as the engine calls from this one.
class ServedLateService {
public:
    explicit ServedLateService(Outcome outcome) : connection_(sdbus::createSystemBusConnection("com.tavolab.morvsvc")) {
        service_ = std::make_unique<LateService>(*connection_, outcome);
        connection_->enterEventLoopAsync();
    }
    ~ServedLateService() {
        connection_->leaveEventLoop();
        service_.reset();
    }
    LateService& operator*() { return *service_; }
    LateService* operator->() { return service_.get(); }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<LateService> service_;
};

struct Row {
    const char* name;
    Outcome outcome;
    bool result;                     // EnableServices
    std::vector<std::string> calls;  // what the service got, after the load
    std::uint32_t storedMode;
    std::uint8_t shownMode;  // OqvStatus.ServiceEnabled
    std::uint8_t rebootPending;
};

using Calls = std::vector<std::string>;
// The flag gone decides: the service may be gone right after it said so.
const Calls kAskedTheFlag{"save_config", "reboot", "seat_info_updated"};
const Calls kAskedBoth{"save_config", "reboot", "seat_info_updated", "read_config"};

}  // namespace

TEST(RebootAnswer, NoAnswerInTimeStoresNothingAndTellsWhatTheServiceDid) {
    // The engine's bound, short for the test; the stand-in's late answer
    // waits for the engine's question, not for a time.
    setenv("ORVEL_REBOOT_ANSWER_MS", "300", 1);
    const Row rows[] = {
        // Only an error answer undoes the switch.
        {"refused at once", Outcome::Refused, false, {"save_config", "reboot", "save_config"}, 0, 0, 0},
        {"no answer, the reboot asked for", Outcome::RebootAsked, true, kAskedTheFlag, 1, 1, 0},
        // The mode stays stored: the window shows it, with its reboot to come.
        {"no answer, no reboot asked for", Outcome::RebootNotAsked, false, kAskedBoth, 1, 1, 1},
        {"no answer, the service gone", Outcome::LeftTheBus, true, {"save_config", "reboot"}, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ServedLateService service(row.outcome);
        OqvStatus = {};
        OqvInitialize(nullptr);
        ASSERT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_LOADED);
        ORVEL_DEVICE* hub = morvqvAllocateOrvelDevice("hub", "/sys/devices/pci0000:00/usb1", nullptr, 0);
        hub->ClassGuid = UUID_DEVINTERFACE_USB_HUB;
        appendNewOrvelDevicesToFullList(hub);
        service->clearCalls();

        EXPECT_EQ(EnableServices(true, true), row.result);
        EXPECT_EQ(service->calls(), row.calls);
        EXPECT_EQ(service->storedMode(), row.storedMode);
        EXPECT_EQ(OqvStatus.ServiceEnabled, row.shownMode);
        EXPECT_EQ(OqvStatus.RebootPending, row.rebootPending);
        OqvUninitialize();
    }
}
