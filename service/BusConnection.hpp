#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sdbus-c++/Error.h>

#include "UniqueFd.hpp"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace com::tavolab {

class BusConnection;

// The error a reply carries, as the exception the bus library raises for
// it; nothing for a method return.
std::optional<sdbus::Error> errorOf(sd_bus_message* reply);

// A match, an object or a pending call on a connection; removed when this
// goes (from any thread: its callback never runs meanwhile). Destroy it
// before the connection.
class BusSlot {
public:
    BusSlot() = default;
    ~BusSlot();
    BusSlot(BusSlot&& other) noexcept;
    BusSlot& operator=(BusSlot&& other) noexcept;
    BusSlot(const BusSlot&) = delete;
    BusSlot& operator=(const BusSlot&) = delete;

private:
    friend class BusConnection;
    void reset();

    BusConnection* connection_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    std::shared_ptr<void> state_;
};

// One of the service's connections to the system bus, made with sd-bus
// itself: sdbus-c++ offers no connection that refuses unix descriptors.
// With Descriptors::Refused the bus daemon never hands the connection one,
// so a caller can't make the service hold descriptors until it runs out of
// them. The bus is used by the thread that runs the loop and, through
// call(), by any other; a broken connection makes the loop raise.
class BusConnection {
public:
    enum class Descriptors { Refused, Accepted };
    enum class NameRequest { Owned, TakenByAnother };
    // Runs in the loop's thread with the message; a failure of its own it
    // raises is logged, never let into sd-bus.
    using Handler = std::function<void(sd_bus_message* message)>;

    // Connects to DBUS_SYSTEM_BUS_ADDRESS, else the system bus's standard
    // socket, and waits for the bus daemon's welcome. Raises sdbus::Error.
    explicit BusConnection(Descriptors descriptors);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    NameRequest requestName(const std::string& name);

    // Runs the loop in the calling thread until leaveEventLoop(), after
    // which it still answers the calls that had come in (a few at most);
    // raises sdbus::Error when the connection breaks.
    void enterEventLoop();
    // From any thread, also before the loop was entered.
    void leaveEventLoop();

    // What a synchronous call does with the messages that came before its
    // reply, which sd-bus keeps for the loop: the loop handles them once the
    // call has let the bus go, or, when the call fails, the caller does
    // first, before it raises (up to a few), without letting the bus go in
    // between: a caller that must know what they said before it reacts to a
    // refusal then knows it, in its own thread.
    enum class Earlier { LeftForTheLoop, HandledOnFailure };

    // A synchronous method call from any thread: `append` adds the
    // arguments, `read` takes the reply's. An error reply raises sdbus::Error
    // with its name and message; so does no reply within `timeout` (zero is
    // sd-bus's default, 25 s).
    void call(const char* destination, const char* path, const char* interface, const char* member,
              const std::function<void(sd_bus_message* call)>& append,
              const std::function<void(sd_bus_message* reply)>& read = {},
              std::chrono::microseconds timeout = std::chrono::microseconds(0),
              Earlier earlier = Earlier::LeftForTheLoop);

    // Sends the call and hands its reply (or error reply, see errorOf) to
    // `replied` once, in the loop's thread; dropping the slot first drops the
    // call unanswered. From any thread.
    BusSlot callAsync(const char* destination, const char* path, const char* interface, const char* member,
                      const std::function<void(sd_bus_message* call)>& append, Handler replied,
                      std::chrono::microseconds timeout);
    // Signals that match the rule reach `handler`. Note that a rule's
    // sender is not enforced for a signal sent to this connection alone.
    BusSlot addMatch(const std::string& rule, Handler handler);
    // Registers an object's interface (a static sd-bus vtable).
    BusSlot addObject(const char* path, const char* interface, const void* vtable, void* userdata);
    // Work that waits for the bus to fall quiet: the loop runs it, in its
    // own thread, once every reply so far is written and no message waits,
    // or after every few messages while they keep coming, so that a steady
    // stream can't hold it off for good. It returns whether it did anything.
    // Set before the loop is entered.
    void setQuietWork(std::function<bool()> work) { quietWork_ = std::move(work); }

private:
    friend class BusSlot;
    // Runs `use` with the bus, from any thread; the loop, which handles
    // messages with the same lock held, waits meanwhile.
    void withBus(const std::function<void(sd_bus* bus)>& use);
    // Waits for the bus or for a wake-up, at most until sd-bus's next timeout.
    void wait();
    void wake();
    // Handles the messages that came in before the loop ends, up to a few.
    void answerWhatCameIn();
    // Runs quietWork_; a failure of its own is logged, never let out of the loop.
    bool runQuietWork();

    sd_bus* bus_ = nullptr;
    // Held for every use of the bus. A caller of another thread counts
    // itself in callersWaiting_ first, and the loop lets it go first.
    std::recursive_mutex busMutex_;
    std::mutex turnMutex_;
    std::condition_variable turnChanged_;
    int callersWaiting_ = 0;
    UniqueFd wakeFd_;
    std::atomic<bool> leaving_{false};
    std::function<bool()> quietWork_;
};

}  // namespace com::tavolab
