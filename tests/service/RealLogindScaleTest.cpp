// A shutdown started elsewhere on a machine of 500 engine records (the
// fixtures' generated scale bed), with Debian's own systemd-logind: the
// service holds the shutdown back until its seats are made, and sends its
// attachments as one stream rather than one call and answer at a time, only
// for the devices whose seat udev does not carry down from a parent. Under
// logind's rules, as udev applies them (a device's own rule, else its
// parent's seat: the real-logind table checks that against udev itself),
// every device below a workplace's configured path that udev seats has that
// workplace's seat, as the attachment of each of them would give, and no
// other device leaves seat0.
// Whether they fit in logind's 5 s is a matter of speed, which the attach
// benchmark measures: on a machine loaded far beyond its cores logind's own
// work on this bed takes longer than that, and logind then goes on without
// the service, as it says in its log.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "BusMonitor.hpp"
#include "Harness.hpp"
#include "ScaleBedSettings.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr int kCards = 8;        // the bed's graphics cards beyond the sample PC's
constexpr int kControllers = 4;  // its USB controllers beyond the sample PC's

// The seat udev gives the device: its own rule's, else the nearest rule's above it, else seat0.
std::string seatUnderRules(const std::map<std::string, std::string>& ids, const std::map<std::string, std::string>& rules,
                           std::string device) {
    for (;;) {
        const auto id = ids.find(device);
        if (id != ids.end()) {
            const auto rule = rules.find("72-seat-" + id->second + ".rules");
            if (rule != rules.end()) {
                const std::string key = "ENV{ID_SEAT}=\"";
                const auto at = rule->second.find(key);
                return rule->second.substr(at + key.size(), rule->second.rfind('"') - at - key.size());
            }
        }
        const auto slash = device.rfind('/');
        if (slash == std::string::npos || slash == 0) return "seat0";
        device.resize(slash);
    }
}

// The configured paths with the seat of their mask (each has one bit).
std::map<std::string, std::string> configuredSeats(const std::string& settings) {
    std::map<std::string, std::string> seats;
    const std::regex entry(R"re("Path":"([^"]+)","StationsMask":([0-9]+))re");
    for (std::sregex_iterator it(settings.begin(), settings.end(), entry), end; it != end; ++it) {
        const unsigned mask = static_cast<unsigned>(std::stoul((*it)[2]));
        int bit = 0;
        while (((mask >> bit) & 1u) == 0) ++bit;
        seats[(*it)[1]] = "seat" + std::to_string(bit);
    }
    return seats;
}

// The configured path that holds the device below it, if any.
std::string holder(const std::map<std::string, std::string>& configured, const std::string& device) {
    for (const auto& [path, seat] : configured)
        if (device.rfind(path + "/", 0) == 0) return path;
    return {};
}

}  // namespace

TEST(RealLogindScale, EveryAttachmentIsAnsweredBeforeTheRebootGoesOn) {
    const std::vector<std::string> files = bedParts(SCALE_BED_DIR);
    ASSERT_FALSE(files.empty());
    RealLogind logind(files);
    const std::string folder = std::getenv("MORVSVC_CONFIG_DIR");
    const std::string settings = scaleBedSettings(kCards, kControllers);
    std::ofstream(folder + "/morvqv_settings.json") << settings;
    std::ofstream(folder + "/seat_info_updated") << "1";

    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing(60s)) << service.process().output();
    BusMonitor monitor({"org.freedesktop.login1", "org.freedesktop.systemd1"}, kManager);
    {
        auto connection = sdbus::createSystemBusConnection();
        sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1")
            ->callMethod("Reboot").onInterface(kManager).withArguments(false);
    }
    ASSERT_EQ(service.process().wait(120s), 0) << service.process().output() << logind.log();
    ASSERT_TRUE(monitor.waitFor("PrepareForShutdown", "false", 120s)) << "logind did not finish the reboot";

    const auto calls = monitor.calls();
    const auto started =
        std::find_if(calls.begin(), calls.end(), [](const AnsweredCall& c) { return c.member == "StartUnit"; });
    ASSERT_NE(started, calls.end()) << "logind never went on with the reboot";
    // logind has no rules yet: nothing to flush.
    EXPECT_TRUE(monitor.calls("FlushDevices").empty());
    auto attached = monitor.calls("AttachDevice");
    // One call per card (its render node and outputs share its rule) and one
    // per controller (its root hubs share theirs); nothing below them.
    ASSERT_EQ(attached.size(), static_cast<std::size_t>(kCards + kControllers));
    std::sort(attached.begin(), attached.end(),
              [](const AnsweredCall& a, const AnsweredCall& b) { return a.seen < b.seen; });
    std::size_t sentBeforeAnAnswer = 0;
    for (std::size_t i = 0; i < attached.size(); ++i) {
        const AnsweredCall& call = attached[i];
        EXPECT_TRUE(call.answered && call.answer.empty()) << call;
        if (i + 1 < attached.size() && attached[i + 1].seen < call.answerSeen) ++sentBeforeAnAnswer;
    }
    EXPECT_GT(sentBeforeAnAnswer, attached.size() / 2) << "the attachments waited for each answer in turn";

    // The service lets logind go on only when its last attachment is
    // answered; before that, only logind's own delay running out may.
    const bool delayRanOut = logind.log().find("but inhibitor timeout is reached") != std::string::npos;
    const std::size_t lastAnswer = std::max_element(attached.begin(), attached.end(), [](const auto& a, const auto& b) {
                                       return a.answerSeen < b.answerSeen;
                                   })->answerSeen;
    if (!delayRanOut) {
        EXPECT_LT(lastAnswer, started->seen) << "logind went on before the last attachment was answered";
    }
    EXPECT_EQ(logind.systemd().calls("StartUnit").size(), 1u);

    const auto rules = logind.seatRules();
    const auto ids = bedIdsForSeat(files);
    const auto configured = configuredSeats(settings);
    std::size_t seated = 0;
    for (const auto& [device, id] : ids) {
        const std::string path = holder(configured, device);
        const std::string seat = seatUnderRules(ids, rules, device);
        EXPECT_EQ(seat, path.empty() ? "seat0" : configured.at(path)) << device;
        seated += seat != "seat0" ? 1 : 0;
    }
    EXPECT_GT(seated, 10 * attached.size());
}
