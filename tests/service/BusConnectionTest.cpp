// The service's own bus connection and its loop, on the private bus.

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "BusConnection.hpp"

using com::tavolab::BusConnection;

namespace {

constexpr const char* kName = "com.tavolab.test.Busy";

// Sends `count` signals to the name, and returns once the bus daemon has
// passed them all on.
void sendSignals(int count) {
    sd_bus* bus = nullptr;
    ASSERT_GE(sd_bus_open_system(&bus), 0);
    for (int i = 0; i < count; ++i) {
        sd_bus_message* m = nullptr;
        ASSERT_GE(sd_bus_message_new_signal(bus, &m, "/com/tavolab/test", "com.tavolab.test.Stream", "Tick"), 0);
        ASSERT_GE(sd_bus_message_set_destination(m, kName), 0);
        ASSERT_GE(sd_bus_send(bus, m, nullptr), 0);
        sd_bus_message_unref(m);
    }
    // The daemon answers this only after it has handed on what came before.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    ASSERT_GE(sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "GetId", &error, &reply, ""),
              0);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
}

}  // namespace

// Work that waits for a quiet bus still gets its turns while messages keep
// coming: after every few of them, however many more wait.
TEST(BusConnection, QuietWorkGetsTurnsWhileMessagesKeepComing) {
    BusConnection connection(BusConnection::Descriptors::Refused);
    ASSERT_EQ(connection.requestName(kName), BusConnection::NameRequest::Owned);
    constexpr int kMessages = 200;
    constexpr int kTurns = 16;
    int handled = 0;
    const auto slot = connection.addMatch("type='signal',interface='com.tavolab.test.Stream'", [&](sd_bus_message*) {
        if (++handled == kMessages) {
            connection.leaveEventLoop();
        }
    });
    // How many messages had been handled at each turn.
    std::vector<int> turns;
    connection.setQuietWork([&] {
        if (turns.size() == kTurns) {
            return false;
        }
        turns.push_back(handled);
        return true;
    });
    // All waiting before the loop starts: the loop never finds the bus quiet
    // until it has handled them all.
    sendSignals(kMessages);
    auto loop = std::async(std::launch::async, [&] { connection.enterEventLoop(); });
    if (loop.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        connection.leaveEventLoop();
        ADD_FAILURE() << "handled " << handled << " of " << kMessages;
    }
    loop.get();

    ASSERT_EQ(turns.size(), static_cast<std::size_t>(kTurns));
    // The loop counts every message, also those that reach no handler.
    constexpr int kMessagesPerTurn = 9;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        EXPECT_LE(turns[i], kMessagesPerTurn * static_cast<int>(i + 1)) << "turn " << i;
    }
}
