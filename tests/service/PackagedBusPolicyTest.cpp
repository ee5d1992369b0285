// The packaging's bus policy on a bus configured like Debian's system bus:
// only root and the administrators' group reach the service, so what anyone
// else sends is refused by the bus daemon and never piles up against the
// service's connection.

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "ConfigStore.hpp"
#include "Harness.hpp"
#include "ServiceTestSupport.hpp"
#include "morvsvc/MorvSvcProxy.hpp"

using namespace orvel::test;

namespace {

// The packaging's administrators' group (Debian's).
constexpr const char* kAdminGroup = "sudo";

// A configuration of about 3.6 MiB: were its replies let through to callers
// who never read them, a few dozen would fill the bus daemon's 127 MiB for
// the service's connection, and the daemon would stop reading from it.
std::string largeConfig() {
    std::string config = R"({"MaxTerminals":4,"Devices":[)";
    for (int i = 0; i < 48000; ++i) {
        config += (i ? "," : "") + std::string(R"({"Path":"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-)") +
                  std::to_string(i) + R"(","StationsMask":2})";
    }
    return config + "]}";
}

std::vector<std::string> dbusSend(const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/dbus-send", "--system", "--print-reply", "--reply-timeout=120000",
                                  "--dest=com.tavolab.morvsvc", "/com/tavolab/morvsvc",
                                  "com.tavolab.MorvSvc." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

TEST(PackagedBusPolicy, OnlyRootAndAdministratorsReachTheServiceAndOthersFloodsStayWithTheBus) {
    const group* admins = getgrnam(kAdminGroup);
    ASSERT_NE(admins, nullptr) << "no group " << kAdminGroup;
    // Not root, not nobody: uid 1 in the administrators' group.
    const std::vector<std::string> administrator{"--reuid=1", "--regid=1",
                                                 "--groups=" + std::to_string(admins->gr_gid)};
    SystemLikeBus bus({MORVSVC_BUS_POLICY});
    LogindStandin logind;
    ServiceProcess service({std::string("MORVSVC_ADMIN_GROUP=") + kAdminGroup});
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    com::tavolab::MorvSvcProxy root;
    const std::string config = largeConfig();
    ASSERT_LT(config.size(), com::tavolab::ConfigStore::kMaxConfigBytes);
    root.save_config(config);
    const std::string dataRoot = std::getenv("MORVSVC_DATA_ROOT");

    // One round: root and an administrator each make a folder, and each is
    // answered. The calls wait as long as any client would (25 s for root's,
    // 120 s for the administrator's): only a reply that never comes fails.
    int rounds = 0;
    const auto round = [&] {
        const std::string folder = dataRoot + "/round-" + std::to_string(rounds++);
        ASSERT_NO_THROW(root.create_dir(folder + "-root", false)) << "round " << rounds;
        const std::string out =
            runAs(administrator, dbusSend("create_dir", {"string:" + folder + "-admin", "boolean:false"}));
        ASSERT_NE(out.find("method return"), std::string::npos) << "round " << rounds << ": " << out;
        ASSERT_TRUE(std::filesystem::is_directory(folder + "-admin"));
    };

    // Never-reading callers: one connection with many calls, and sixteen.
    const std::vector<std::vector<std::string>> unreadFloods{
        {HOSTILE_CLIENT, "unread", "com.tavolab.morvsvc", "1", "2000"},
        {HOSTILE_CLIENT, "unread", "com.tavolab.morvsvc", "16", "200"},
    };
    std::vector<std::unique_ptr<ChildProcess>> readers;
    for (const auto& argv : unreadFloods) {
        readers.push_back(startAs(kNobody, argv));
    }
    // Oversized configurations, just within the bus's 32 MiB.
    std::vector<std::unique_ptr<ChildProcess>> savers;
    for (int i = 0; i < 4; ++i) {
        savers.push_back(startAs(kNobody, {BULK_CALL, "save_config", std::to_string(31 << 20)}));
    }
    const auto allSent = [&] {
        for (const auto& reader : readers) {
            if (reader->output().find("sent ") == std::string::npos) return false;
        }
        for (const auto& saver : savers) {
            if (saver->running()) return false;
        }
        return true;
    };
    do {
        round();
        if (HasFatalFailure()) return;
    } while (!allSent() && rounds < 1000);
    // Everything is sent and nothing of it read: had the service answered
    // it, root would wait for ever from here on.
    for (int i = 0; i < 20; ++i) {
        round();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(root.read_config(), config);

    for (const auto& saver : savers) {
        ASSERT_EQ(saver->wait(), 0) << saver->output();
        EXPECT_NE(saver->output().find("error org.freedesktop.DBus.Error.AccessDenied: Rejected send message"),
                  std::string::npos)
            << saver->output().substr(0, 500);
    }
    const std::vector<long> expected{2000, 16 * 200};
    for (std::size_t i = 0; i < readers.size(); ++i) {
        readers[i]->signal(SIGUSR1);
        ASSERT_EQ(readers[i]->wait(120s), 0) << readers[i]->output();
        const std::string refusedAll = "refused by the bus " + std::to_string(expected[i]) + " answered 0 other 0";
        EXPECT_NE(readers[i]->output().find(refusedAll), std::string::npos)
            << readers[i]->output();
    }
    EXPECT_TRUE(service.process().running());
}
