// Devices plugged in and out while the service runs: the service follows
// udev and lists the seats' devices again, so that the next shutdown
// attaches what is plugged in now. The real service and the logind stand-in
// over one umockdev test bed that this program builds, so that its uevents
// reach the service.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Harness.hpp"
#include "MockMachine.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

const std::string kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
const std::string kCard1 = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0/drm/card1";
// hotplug-keyboard.umockdev: a keyboard on port 3 of the hub 1-3, 6 devices
// in all, each added with its own uevent. No more: umockdev hands uevents
// on through a socket that takes 10 unread ones, and ends the test program
// when a slow reader leaves it full.
const std::string kPluggedKeyboard = kUsb1 + "/1-3/1-3.3";
constexpr std::size_t kPluggedKeyboardUevents = 6;

const SamplePcMachine machine;

// hotplug-gamepad.umockdev: a gamepad on port 4 of the root hub, 4 uevents.
const std::string kPluggedGamepad = kUsb1 + "/1-4";

// The plugged device and the GeForce for workplace 2, stored before the service starts.
void storeForWorkplace2(const std::string& plugged) {
    const std::string folder = std::getenv("MORVSVC_CONFIG_DIR");
    std::ofstream(folder + "/morvqv_settings.json")
        << R"({"Devices":[{"Path":")" << kCard1 << R"(","StationsMask":2},{"Path":")" << plugged
        << R"(","StationsMask":2}],"MaxTerminals":2,"ServiceEnabled":1})";
    std::ofstream(folder + "/seat_info_updated") << "1";
}

std::size_t listings(ServiceProcess& service) {
    const auto lines = service.logLines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.rfind("Listed the seat devices: ", 0) == 0; });
}

bool waitForListings(ServiceProcess& service, std::size_t count) {
    for (int i = 0; i < 6000; ++i) {
        if (listings(service) >= count) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The plugged device's devices (or the device) that the shutdown attached to seat1.
std::vector<std::string> attachedOf(StandinControl& logind, const std::string& plugged) {
    std::vector<std::string> paths;
    for (const auto& call : logind.calls("AttachDevice")) {
        if (call.args.rfind("seat1 " + plugged, 0) == 0) {
            paths.push_back(call.args);
        }
    }
    return paths;
}

// Opens the FIFO for writing once its reader has opened it; -1 when no
// reader comes.
int openOnceRead(const std::string& fifo) {
    for (int i = 0; i < 6000; ++i) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO) {
            return fd;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

}  // namespace

// A keyboard plugged in, then pulled out, each while the service runs: the
// burst of uevents gives a listing or two, not one per uevent, and the
// shutdown that follows attaches the keyboard while it is there and nothing
// of it once it is gone. One process: umockdev cannot add a device again
// once removed.
TEST(SeatHotplug, AKeyboardPluggedInOrPulledOutWhileTheServiceRunsIsAttachedAsItIsNow) {
    struct Step {
        const char* name;
        bool plug;  // else pull out
    };
    for (const Step& step : {Step{"plugged in", true}, Step{"pulled out", false}}) {
        SCOPED_TRACE(step.name);
        storeForWorkplace2(kPluggedKeyboard);
        LogindStandin logind;
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        ASSERT_EQ(listings(service), 1u) << service.process().output();
        if (step.plug) {
            machine->addFixture("hotplug-keyboard.umockdev");
        } else {
            machine->unplug(kPluggedKeyboard);
        }
        ASSERT_TRUE(waitForListings(service, 2)) << "the devices were not listed again\n" << service.process().output();
        logind.control().emitPrepareForShutdown(true);
        ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();

        const std::size_t relistings = listings(service) - 1;
        EXPECT_LT(relistings, kPluggedKeyboardUevents / 2) << "one listing per uevent";
        const auto ofTheKeyboard = attachedOf(logind.control(), kPluggedKeyboard);
        if (step.plug) {
            EXPECT_NE(std::find(ofTheKeyboard.begin(), ofTheKeyboard.end(), "seat1 " + kPluggedKeyboard + " false"),
                      ofTheKeyboard.end())
                << service.process().output();
        } else {
            EXPECT_TRUE(ofTheKeyboard.empty()) << ofTheKeyboard.front();
        }
    }
}

// A gamepad plugged in at the worst moment of the start: once the first
// listing has read udev, before its lists are done (the service waits there
// for the test). Only a watcher that listened from before the listing tells
// of it: the devices are listed again, and the shutdown attaches it.
TEST(SeatHotplug, ADevicePluggedInWhileTheFirstListingRunsIsAttached) {
    storeForWorkplace2(kPluggedGamepad);
    const std::string fifo = std::string(std::getenv("TMPDIR")) + "/first-listing";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    LogindStandin logind;
    ServiceProcess service({"MORVSVC_FIRST_LISTING_PAUSE=" + fifo});
    const int release = openOnceRead(fifo);
    ASSERT_GE(release, 0) << service.process().output();
    machine->addFixture("hotplug-gamepad.umockdev");
    ::close(release);
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    ASSERT_TRUE(waitForListings(service, 2)) << "the gamepad was not listed\n" << service.process().output();
    logind.control().emitPrepareForShutdown(true);
    ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
    EXPECT_EQ(attachedOf(logind.control(), kPluggedGamepad),
              std::vector<std::string>{"seat1 " + kPluggedGamepad + " false"});
}
