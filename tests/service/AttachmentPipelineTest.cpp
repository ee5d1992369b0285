// The attachment on the fixtures' generated machine of 500 engine records,
// with the logind stand-in: how many calls the service keeps waiting for
// logind at once, and a shutdown announced while the service still lists
// the machine's devices at its start. logind's rules are those of other
// workplaces, so that the attachment is hundreds of calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Harness.hpp"
#include "ScaleBedSettings.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

constexpr int kCards = 8;        // the bed's graphics cards beyond the sample PC's
constexpr int kControllers = 4;  // its USB controllers beyond the sample PC's
// dbus-daemon's max_replies_per_connection, which Debian's system bus keeps:
// a call beyond it fails at the bus, never reaching logind.
constexpr unsigned kBusRepliesPerConnection = 128;

// A loaded machine may take longer than the service's own bound over the
// whole machine: the test waits for the whole attachment instead.
const std::vector<std::string> kUnhurried{"MORVSVC_SHUTDOWN_BOUND_MS=1200000"};

// The workplaces, with logind's rules as a machine of more workplaces left
// them: every USB device on a seat of its own, one that is no more. Each of
// those rules names another seat than its device must get now, and logind
// drops a rule only by a flush: every one of them is sent again, some
// hundreds of calls, where the same workplaces on rules of their own would
// need one call per card and controller.
void storeScaleSettings() {
    const std::string folder = std::getenv("MORVSVC_CONFIG_DIR");
    std::ofstream(folder + "/morvqv_settings.json") << scaleBedSettings(kCards, kControllers);
    std::ofstream(folder + "/seat_info_updated") << "1";
    const std::filesystem::path rules = std::getenv("MORVSVC_SEAT_RULES_DIR");
    std::filesystem::create_directories(rules);
    for (const auto& [device, id] : bedIdsForSeat(bedParts(SCALE_BED_DIR))) {
        if (id.rfind("usb-", 0) == 0) {
            std::ofstream(rules / ("72-seat-" + id + ".rules"))
                << "TAG==\"seat\", ENV{ID_FOR_SEAT}==\"" << id << "\", ENV{ID_SEAT}=\"seat9\"\n";
        }
    }
}

std::vector<RecordedCall> seatCalls(StandinControl& logind) {
    std::vector<RecordedCall> calls;
    for (const auto& call : logind.calls()) {
        if (call.member == "FlushDevices" || call.member == "AttachDevice") {
            calls.push_back(call);
        }
    }
    return calls;
}

// Whether an AttachDevice came after logind saw the lock released.
bool attachedAfterTheRelease(const std::vector<RecordedCall>& calls) {
    const auto released = std::find_if(calls.begin(), calls.end(),
                                       [](const RecordedCall& r) { return r.member == "InhibitReleased"; });
    return released == calls.end() ||
           std::any_of(released, calls.end(), [](const RecordedCall& r) { return r.member == "AttachDevice"; });
}

bool noAttachmentRefused(const std::vector<std::string>& lines) {
    return std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Can't attach") != std::string::npos ||
               line.find("Attaching devices before shutdown failed") != std::string::npos;
    });
}

}  // namespace

// Many attachments wait for logind at once, and never more than the bus lets
// one connection wait for: each is sent once and answered.
TEST(AttachmentPipeline, ManyCallsWaitAtOnceAndNeverMoreThanTheBusAllows) {
    storeScaleSettings();
    LogindStandin logind;
    ServiceProcess service(kUnhurried);
    ASSERT_TRUE(service.waitUntilServing(120s)) << service.process().output();
    logind.control().holdAttachments(true);
    logind.control().emitPrepareForShutdown(true);
    // Sent without waiting for an answer: far more than one is outstanding.
    bool many = false;
    for (int i = 0; i < 6000 && !many; ++i) {
        many = logind.control().attachmentsHeld().now >= 32;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(many) << "held: " << logind.control().attachmentsHeld().now;
    logind.control().holdAttachments(false);
    ASSERT_EQ(service.process().wait(1200s), 0) << service.process().output();

    EXPECT_LE(logind.control().attachmentsHeld().most, kBusRepliesPerConnection);
    EXPECT_TRUE(noAttachmentRefused(service.logLines()));
    const auto attached = logind.control().calls("AttachDevice");
    ASSERT_GT(attached.size(), 2 * std::size_t{kBusRepliesPerConnection});
    std::set<std::string> once;
    for (const auto& call : attached) {
        EXPECT_TRUE(once.insert(call.args).second) << call.args << " sent twice";
    }
    EXPECT_FALSE(attachedAfterTheRelease(logind.control().calls()));
}

// A shutdown announced once the service holds its delay lock, while it still
// lists the devices: answered with the whole attachment, made from the
// finished lists, before the lock goes. The notice may come after the
// listing under some loads; a few starts make sure it comes during one.
TEST(AttachmentPipeline, AShutdownAnnouncedWhileTheServiceListsGetsTheWholeAttachment) {
    // What a shutdown announced once the service serves attaches.
    std::vector<RecordedCall> whole;
    {
        storeScaleSettings();
        LogindStandin logind;
        ServiceProcess service(kUnhurried);
        ASSERT_TRUE(service.waitUntilServing(120s)) << service.process().output();
        logind.control().emitPrepareForShutdown(true);
        ASSERT_EQ(service.process().wait(1200s), 0) << service.process().output();
        whole = seatCalls(logind.control());
        ASSERT_GT(whole.size(), 2 * std::size_t{kBusRepliesPerConnection});
    }
    bool duringTheListing = false;
    for (int round = 0; round < 5 && !duringTheListing; ++round) {
        SCOPED_TRACE(round);
        storeScaleSettings();
        LogindStandin logind;
        ServiceProcess service(kUnhurried);
        bool locked = false;
        for (int i = 0; i < 12000 && !locked; ++i) {
            locked = !logind.control().calls("Inhibit").empty();
            if (!locked) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(locked) << service.process().output();
        logind.control().emitPrepareForShutdown(true);
        ASSERT_EQ(service.process().wait(1200s), 0) << service.process().output();

        const auto lines = service.logLines();
        const auto noticed = std::find(lines.begin(), lines.end(), "Got reboot notification.Start=1");
        const auto listed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("Listed the seat devices: ", 0) == 0;
        });
        ASSERT_NE(noticed, lines.end());
        ASSERT_NE(listed, lines.end());
        duringTheListing = noticed < listed;
        EXPECT_EQ(seatCalls(logind.control()), whole);
        EXPECT_TRUE(noAttachmentRefused(lines));
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
        EXPECT_FALSE(attachedAfterTheRelease(logind.control().calls()));
    }
    EXPECT_TRUE(duringTheListing) << "no notice came while the service listed the devices";
}
