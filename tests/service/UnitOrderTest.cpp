// The service's unit as systemd reads it: ordered after logind and the bus,
// so that systemd stops it before them at a shutdown, and given longer to
// stop than the service's attachment may take.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MorvSvcServer.hpp"

namespace {

// Every value of every key, per section, as systemd's unit parser joins
// them: a list key given twice adds up; comments and blank lines go.
using Unit = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

Unit readUnit(const std::string& path) {
    Unit unit;
    std::ifstream in(path);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::istringstream words(line.substr(equals + 1));
        auto& values = unit[section][line.substr(0, equals)];
        for (std::string word; words >> word;) {
            values.push_back(word);
        }
    }
    return unit;
}

bool lists(const std::vector<std::string>& values, const std::string& unit) {
    return std::find(values.begin(), values.end(), unit) != values.end();
}

}  // namespace

TEST(UnitOrder, StoppedBeforeLogindAndTheBusAndGivenTimeToFinishItsAttachment) {
    Unit unit = readUnit(MORVSVC_UNIT_TEMPLATE);
    ASSERT_FALSE(unit.empty());
    auto& order = unit["Unit"];
    // systemd stops units in the reverse of their start order.
    for (const char* peer : {"systemd-logind.service", "dbus.service"}) {
        SCOPED_TRACE(peer);
        EXPECT_TRUE(lists(order["After"], peer));
        EXPECT_FALSE(lists(order["Before"], peer));
    }
    // Gone with logind: its stop would have to wait for ours, which waits for logind.
    EXPECT_FALSE(lists(order["BindsTo"], "systemd-logind.service"));
    EXPECT_FALSE(lists(order["PartOf"], "systemd-logind.service"));
    EXPECT_TRUE(order["DefaultDependencies"].empty() || order["DefaultDependencies"] == std::vector<std::string>{"yes"});

    auto& service = unit["Service"];
    ASSERT_EQ(service["TimeoutStopSec"].size(), 1u) << "systemd's default stop timeout is the machine's to change";
    const std::string stop = service["TimeoutStopSec"][0];
    ASSERT_EQ(stop.back(), 's') << stop;
    const long seconds = std::stol(stop.substr(0, stop.size() - 1));
    EXPECT_GT(std::chrono::seconds(seconds), com::tavolab::MorvSvcServer::kShutdownAttachBound);
    // SIGTERM ends the loop, then the service waits for its attachment.
    EXPECT_TRUE(service["KillSignal"].empty() || service["KillSignal"] == std::vector<std::string>{"SIGTERM"});
    EXPECT_TRUE(service["KillMode"].empty() || service["KillMode"] != std::vector<std::string>{"none"});
}
