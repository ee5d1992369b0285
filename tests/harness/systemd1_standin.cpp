// A stand-in for systemd's manager on the private test bus: what logind,
// the real one and the project's stand-in alike, asks of it around a
// reboot or power-off. It answers a target's LoadState, starts a target as
// a job that ends at once (JobRemoved with "done"), and records every call
// in order, so that a test sees the shutdown logind went on with.

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StandinRecorder.hpp"

namespace {

constexpr const char* kManager = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnit = "org.freedesktop.systemd1.Unit";

// The targets logind starts for Reboot, PowerOff, Halt and kexec, with
// their object paths as systemd escapes them.
const std::vector<std::pair<std::string, std::string>> kTargets{
    {"reboot.target", "/org/freedesktop/systemd1/unit/reboot_2etarget"},
    {"poweroff.target", "/org/freedesktop/systemd1/unit/poweroff_2etarget"},
    {"halt.target", "/org/freedesktop/systemd1/unit/halt_2etarget"},
    {"kexec.target", "/org/freedesktop/systemd1/unit/kexec_2etarget"},
};

}  // namespace

int main() {
    orvel::test::StandinRecorder recorder;
    auto connection = sdbus::createSystemBusConnection("org.freedesktop.systemd1");
    auto manager = sdbus::createObject(*connection, "/org/freedesktop/systemd1");
    sdbus::IObject* managerObject = manager.get();
    std::uint32_t lastJob = 0;

    manager->registerMethod("Subscribe").onInterface(kManager).implementedAs([&] { recorder.enter("Subscribe", ""); });
    manager->registerMethod("StartUnit").onInterface(kManager).withInputParamNames("name", "mode")
        .withOutputParamNames("job")
        .implementedAs([&](sdbus::Result<sdbus::ObjectPath>&& result, const std::string& name, const std::string& mode) {
            recorder.enter("StartUnit", name + " " + mode);
            const std::uint32_t id = ++lastJob;
            const sdbus::ObjectPath job("/org/freedesktop/systemd1/job/" + std::to_string(id));
            result.returnResults(job);
            // The job is done at once; logind waits for this before it goes on.
            recorder.note("JobRemoved", name + " done");
            managerObject->emitSignal("JobRemoved").onInterface(kManager).withArguments(id, job, name, std::string("done"));
        });
    manager->registerSignal("JobRemoved").onInterface(kManager)
        .withParameters<std::uint32_t, sdbus::ObjectPath, std::string, std::string>("id", "job", "unit", "result");
    recorder.registerControl(*manager);
    manager->finishRegistration();

    std::vector<std::unique_ptr<sdbus::IObject>> units;
    for (const auto& [name, path] : kTargets) {
        auto unit = sdbus::createObject(*connection, path);
        unit->registerProperty("LoadState").onInterface(kUnit).withGetter([&recorder, name = name] {
            recorder.enter("LoadState", name);
            return std::string("loaded");
        });
        unit->finishRegistration();
        units.push_back(std::move(unit));
    }

    connection->enterEventLoop();
    return 0;
}
