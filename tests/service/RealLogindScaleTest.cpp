// A shutdown started elsewhere on a machine of 500 engine records (the
// fixtures' generated scale bed), with Debian's own systemd-logind: the
// service holds the shutdown back until its seats are made, and sends its
// attachments as one stream rather than one call and answer at a time.
// Whether they fit in logind's 5 s is a matter of speed, which the attach
// benchmark measures: on a machine loaded far beyond its cores logind's own
// work on this bed takes longer than that, and logind then goes on without
// the service, as it says in its log.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BusMonitor.hpp"
#include "Harness.hpp"
#include "ScaleBedSettings.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr int kCards = 8;        // the bed's graphics cards beyond the sample PC's
constexpr int kControllers = 4;  // its USB controllers beyond the sample PC's

std::vector<std::string> beds() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(SCALE_BED_DIR)) {
        if (entry.path().extension() == ".umockdev") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(RealLogindScale, EveryAttachmentIsAnsweredBeforeTheRebootGoesOn) {
    const std::vector<std::string> files = beds();
    ASSERT_FALSE(files.empty());
    RealLogind logind(files);
    const std::string folder = std::getenv("MORVSVC_CONFIG_DIR");
    std::ofstream(folder + "/morvqv_settings.json") << scaleBedSettings(kCards, kControllers);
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
    const auto flushed = monitor.calls("FlushDevices");
    ASSERT_EQ(flushed.size(), 1u);
    auto attached = monitor.calls("AttachDevice");
    // Every card with its outputs and render node, every hub, keyboard and mouse.
    ASSERT_GT(attached.size(), 300u);
    std::sort(attached.begin(), attached.end(),
              [](const AnsweredCall& a, const AnsweredCall& b) { return a.seen < b.seen; });
    std::size_t sentBeforeAnAnswer = 0;
    for (std::size_t i = 0; i < attached.size(); ++i) {
        const AnsweredCall& call = attached[i];
        EXPECT_TRUE(call.answered && call.answer.empty()) << call;
        EXPECT_GT(call.seen, flushed.front().seen) << call << " sent before the flush";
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
}
