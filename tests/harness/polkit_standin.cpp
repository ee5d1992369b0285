// A stand-in for polkit's authority on the private test bus: it answers
// CheckAuthorization with what the test set (--allow or --deny, or SetAllow
// later) and records the subject and action it was asked about.

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>

#include "StandinRecorder.hpp"

namespace {

using Subject = sdbus::Struct<std::string, std::map<std::string, sdbus::Variant>>;
using AuthResult = sdbus::Struct<bool, bool, std::map<std::string, std::string>>;

// Builds "<kind> <who>" from the subject, where who is the "name" detail if present, otherwise the
// "pid" detail, otherwise empty; a subject of kind "k" with pid 42 and no name gives "k 42".
std::string subjectText(const Subject& subject) {
    const auto& details = subject.get<1>();
    std::string who;
    if (auto it = details.find("name"); it != details.end())
        who = it->second.get<std::string>();
    else if (auto pid = details.find("pid"); pid != details.end())
        who = std::to_string(pid->second.get<uint32_t>());
    return subject.get<0>() + " " + who;
}

}  // namespace

int main(int argc, char** argv) {
    // Starts denied; the flags are read left to right, so the last one wins: "--allow --deny" ends
    // denied.
    std::atomic<bool> allow{false};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--allow") == 0) allow = true;
        if (std::strcmp(argv[i], "--deny") == 0) allow = false;
    }

    orvel::test::StandinRecorder recorder;
    auto connection = sdbus::createSystemBusConnection("org.freedesktop.PolicyKit1");
    auto object = sdbus::createObject(*connection, "/org/freedesktop/PolicyKit1/Authority");

    object->registerMethod("CheckAuthorization").onInterface("org.freedesktop.PolicyKit1.Authority")
        .withInputParamNames("subject", "action_id", "details", "flags", "cancellation_id")
        .withOutputParamNames("result")
        .implementedAs([&](const Subject& subject, const std::string& action,
                           const std::map<std::string, std::string>&, uint32_t flags, const std::string&) {
            // Records one line per call, such as "k 42 some.action 1", with the flags printed as a
            // decimal number.
            recorder.enter("CheckAuthorization", subjectText(subject) + " " + action + " " + std::to_string(flags));
            // Authorized follows the current flag, challenge is always false, and the details map
            // is always empty.
            return AuthResult(allow.load(), false, std::map<std::string, std::string>{});
        });

    recorder.registerControl(*object);
    object->registerMethod("SetAllow").onInterface(orvel::test::kStandinControlInterface)
        .withInputParamNames("allow").implementedAs([&](bool value) { allow = value; });
    // Every method, including the recorder's control methods and SetAllow, must be registered
    // before this call.
    object->finishRegistration();

    connection->enterEventLoop();
    return 0;
}
