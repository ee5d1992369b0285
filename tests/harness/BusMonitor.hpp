#pragma once

// What a peer was asked on the test's bus and what it answered, seen from
// outside as the bus daemon shows it to a monitor: the same record whether
// the peer is a stand-in or the real program.

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;
struct sd_bus_message;

namespace orvel::test {

struct AnsweredCall {
    std::string member;
    std::string args;    // the basic arguments, space-separated; booleans as true/false
    std::string answer;  // "" for a reply, else "ErrorName: message"; "signal" for a signal it sent
    bool answered = false;
    // Where the bus passed the call (or signal) and its answer among every
    // message the monitor saw, and when the monitor saw them.
    std::size_t seen = 0;
    std::size_t answerSeen = 0;
    std::chrono::steady_clock::time_point seenAt{};
    std::chrono::steady_clock::time_point answerSeenAt{};
    bool operator==(const AnsweredCall& o) const { return member == o.member && args == o.args && answer == o.answer; }
};
inline std::ostream& operator<<(std::ostream& os, const AnsweredCall& c) {
    return os << c.member << "(" << c.args << ") -> " << (c.answered ? c.answer : "(no answer)");
}

// Watches every call to the destinations (well-known names), the answers
// to them and the signals of `signalInterface`, from construction on, in
// the order the bus passed them.
class BusMonitor {
public:
    BusMonitor(std::vector<std::string> destinations, std::string signalInterface);
    ~BusMonitor();
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    std::vector<AnsweredCall> calls();
    std::vector<AnsweredCall> calls(const std::string& member);
    void clear();
    // Waits until a record of the member has arrived (answered, for a call).
    bool waitFor(const std::string& member, const std::string& args, std::chrono::milliseconds timeout);

private:
    void run();
    void take(sd_bus_message* message);

    std::vector<std::string> destinations_;
    std::string signalInterface_;
    sd_bus* bus_ = nullptr;
    std::mutex mutex_;
    struct Pending {
        std::string caller;
        unsigned long long serial;
        std::size_t index;
    };
    std::vector<Pending> pending_;
    std::vector<AnsweredCall> calls_;
    std::size_t messagesSeen_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orvel::test
