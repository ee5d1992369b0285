/*
 * Records bus traffic as seen from outside the peers. A monitor connection is opened on the bus
 * named by DBUS_SYSTEM_BUS_ADDRESS and handed match rules through BecomeMonitor. A background
 * thread then feeds every message to take(). take() records calls to the watched destinations and
 * signals of one interface, and pairs each reply or error with its pending call by caller name and
 * serial. Readers get copies taken under the mutex. The destructor stops and joins the thread
 * before the connection is closed.
 */
#include "BusMonitor.hpp"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orvel::test {
namespace {

// Turns a null C string into an empty string, because constructing std::string from null is not
// allowed.
std::string text(const char* s) { return s ? s : ""; }

// The message's basic arguments at its top level, as text.
std::string argumentsOf(sd_bus_message* message) {
    std::string out;
    char type = 0;
    const char* contents = nullptr;
    // peek_type returns 0 at the end of the message and a negative value on error; both end the
    // loop.
    while (sd_bus_message_peek_type(message, &type, &contents) > 0) {
        std::string value;
        if (type == 's' || type == 'o' || type == 'g') {
            const char* s = nullptr;
            sd_bus_message_read_basic(message, type, &s);
            value = text(s);
        } else if (type == 'b') {
            int b = 0;
            sd_bus_message_read_basic(message, type, &b);
            value = b ? "true" : "false";
        } else if (type == 'u') {
            std::uint32_t u = 0;
            sd_bus_message_read_basic(message, type, &u);
            value = std::to_string(u);
        } else {
            sd_bus_message_skip(message, nullptr);
            value = std::string("<") + type + ">";
        }
        out += (out.empty() ? "" : " ") + value;
    }
    return out;
}

}  // namespace

BusMonitor::BusMonitor(std::vector<std::string> destinations, std::string signalInterface)
    : destinations_(std::move(destinations)), signalInterface_(std::move(signalInterface)) {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address) throw std::runtime_error("no test bus to monitor");
    // The checks short-circuit, so the first step that fails throws. Monitor mode is set before
    // start, and fd negotiation lets messages that carry descriptors through.
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_set_monitor(bus_, 1) < 0 || sd_bus_negotiate_fds(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
        throw std::runtime_error("cannot open a monitor connection to the test bus");
    }
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call(bus_, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    // Returns and errors cannot be matched by the caller's destination here, so all of them are
    // taken. take() keeps only the answers to recorded calls.
    std::vector<std::string> rules{"type='method_return'", "type='error'",
                                   "type='signal',interface='" + signalInterface_ + "'"};
    for (const auto& destination : destinations_) rules.push_back("type='method_call',destination='" + destination + "'");
    sd_bus_message_open_container(call, 'a', "s");
    for (const auto& rule : rules) sd_bus_message_append(call, "s", rule.c_str());
    sd_bus_message_close_container(call);
    // The trailing flags argument of BecomeMonitor, passed as 0.
    sd_bus_message_append(call, "u", 0u);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // The reply is read synchronously before the thread exists, so only one reader uses bus_ at
    // this point.
    const int r = sd_bus_call(bus_, call, 0, &error, nullptr);
    sd_bus_message_unref(call);
    // The message is copied before sd_bus_error_free releases it.
    const std::string failure = text(error.message);
    sd_bus_error_free(&error);
    if (r < 0) {
        sd_bus_unref(bus_);
        throw std::runtime_error("the test bus refused a monitor: " + failure);
    }
    // The thread starts last, so run() only ever sees a fully set-up connection.
    thread_ = std::thread([this] { run(); });
}

// Setting stop_ and then joining ends run() on its next pass, which comes after at most one 50 ms
// wait. After that, no thread touches bus_ when it is closed.
BusMonitor::~BusMonitor() {
    stop_ = true;
    thread_.join();
    sd_bus_flush_close_unref(bus_);
}

void BusMonitor::run() {
    while (!stop_) {
        sd_bus_message* message = nullptr;
        // On an error the thread simply ends. Records kept so far stay readable.
        const int r = sd_bus_process(bus_, &message);
        if (r < 0) return;
        if (message) {
            take(message);
            sd_bus_message_unref(message);
            continue;
        }
        // A return of 0 means nothing is queued. The wait is given in microseconds (50 ms), so
        // stop_ is rechecked often.
        if (r == 0) sd_bus_wait(bus_, 50 * 1000);
    }
}

// seen counts every message the monitor receives, including unrecorded ones. A call, its answer
// and a signal can therefore be ordered against one another.
void BusMonitor::take(sd_bus_message* message) {
    std::uint8_t type = 0;
    sd_bus_message_get_type(message, &type);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t seen = ++messagesSeen_;
    const std::string destination = text(sd_bus_message_get_destination(message));
    if (type == SD_BUS_MESSAGE_METHOD_CALL &&
        std::find(destinations_.begin(), destinations_.end(), destination) != destinations_.end()) {
        std::uint64_t serial = 0;
        sd_bus_message_get_cookie(message, &serial);
        // The record's index goes into pending_. calls_ only grows until clear() empties both
        // vectors, so the index stays valid.
        calls_.push_back({text(sd_bus_message_get_member(message)), argumentsOf(message), "", false, seen, 0, now, {}});
        pending_.push_back({text(sd_bus_message_get_sender(message)), serial, calls_.size() - 1});
    } else if (type == SD_BUS_MESSAGE_METHOD_RETURN || type == SD_BUS_MESSAGE_METHOD_ERROR) {
        std::uint64_t serial = 0;
        // A reply's destination is the caller's unique name, and its reply cookie is the call's
        // serial. Together they identify the call.
        if (sd_bus_message_get_reply_cookie(message, &serial) < 0) return;
        const std::string& caller = destination;
        // Answers to calls that were never recorded, because they went to another destination or
        // came before clear(), find no entry and are dropped.
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->serial != serial || it->caller != caller) continue;
            AnsweredCall& call = calls_[it->index];
            call.answered = true;
            call.answerSeen = seen;
            call.answerSeenAt = now;
            // An error answer becomes "Name: message". A plain return leaves answer empty.
            if (type == SD_BUS_MESSAGE_METHOD_ERROR) {
                const sd_bus_error* error = sd_bus_message_get_error(message);
                call.answer = text(error ? error->name : nullptr) + ": " + text(error ? error->message : nullptr);
            }
            pending_.erase(it);
            return;
        }
    } else if (type == SD_BUS_MESSAGE_SIGNAL && text(sd_bus_message_get_interface(message)) == signalInterface_) {
        // A signal is stored already answered, with both positions and both times equal and answer
        // "signal".
        calls_.push_back(
            {text(sd_bus_message_get_member(message)), argumentsOf(message), "signal", true, seen, seen, now, now});
    }
}

// Returns a copy, so callers can read it without holding the lock while the thread keeps adding.
std::vector<AnsweredCall> BusMonitor::calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<AnsweredCall> BusMonitor::calls(const std::string& member) {
    std::vector<AnsweredCall> out;
    for (auto& call : calls())
        if (call.member == member) out.push_back(call);
    return out;
}

void BusMonitor::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    pending_.clear();
}

// Polls a fresh copy every 10 ms and needs the exact args text. Signals count, because they are
// recorded as answered. Returns false once the timeout passes.
bool BusMonitor::waitFor(const std::string& member, const std::string& args, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& call : calls())
            if (call.member == member && call.args == args && call.answered) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace orvel::test
