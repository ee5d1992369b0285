/*
 * Wraps an sd-bus connection to the system bus so that one thread runs the event loop while any
 * other thread may use the bus through withBus. busMutex_ is held for every use of the bus, and
 * callersWaiting_ makes the loop step aside for outside callers. Callbacks registered by callAsync
 * and addMatch go through runHandler with a shared SlotState that the returned BusSlot owns, and
 * dropping the slot unrefs the sd-bus slot under the same lock. The loop alternates
 * sd_bus_process, optional quiet work and a poll on the bus descriptor plus an eventfd that wake()
 * writes after every outside use and on leaveEventLoop.
 */
#include "BusConnection.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "ServiceLog.hpp"

namespace com::tavolab {
namespace {

// Where sd-bus and libdbus look for the system bus when the environment names none.
constexpr const char* kSystemBusSocket = "unix:path=/run/dbus/system_bus_socket";

using MessageRef = std::unique_ptr<sd_bus_message, decltype(&sd_bus_message_unref)>;

// Turns a negative sd-bus return into sdbus::Error carrying the positive errno; zero and positive
// results, which sd-bus uses for success, pass through.
void check(int r, const char* what) {
    if (r < 0) {
        throw sdbus::createError(-r, what);
    }
}

// What a slot's callback runs. Kept alive while it runs, so that a handler
// may drop its own slot.
struct SlotState : std::enable_shared_from_this<SlotState> {
    explicit SlotState(BusConnection::Handler h) : handler(std::move(h)) {}
    BusConnection::Handler handler;
};

int runHandler(sd_bus_message* message, void* userdata, sd_bus_error*) {
    // Every callback of callAsync and addMatch lands here with the SlotState as userdata. Taking a
    // shared_ptr first keeps the state alive even if the handler resets the BusSlot that owns it.
    // A handler's exception is logged and 1 is returned in every case, so sd-bus never sees it as
    // a failure.
    const auto state = static_cast<SlotState*>(userdata)->shared_from_this();
    try {
        state->handler(message);
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Bus message handler failed: %s", e.what());
    }
    return 1;
}

// Builds a method call and lets `append` add its arguments; the message is released on any throw,
// including one from append.
MessageRef newCall(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member,
                   const std::function<void(sd_bus_message* call)>& append) {
    sd_bus_message* raw = nullptr;
    check(sd_bus_message_new_method_call(bus, &raw, destination, path, interface, member),
          "Failed to create a method call");
    MessageRef call(raw, sd_bus_message_unref);
    if (append) {
        append(call.get());
    }
    return call;
}

// Microseconds on CLOCK_MONOTONIC, the clock of sd_bus_get_timeout's deadline: tv_sec 5 and
// tv_nsec 1,500,000 give 5,001,500.
std::uint64_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

std::optional<sdbus::Error> errorOf(sd_bus_message* reply) {
    // A null name matches any error reply; a method return, or a failed check, yields nothing.
    if (sd_bus_message_is_method_error(reply, nullptr) <= 0) {
        return std::nullopt;
    }
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    return sdbus::Error(error->name, error->message != nullptr ? error->message : "");
}

BusSlot::~BusSlot() { reset(); }

BusSlot::BusSlot(BusSlot&& other) noexcept
    : connection_(other.connection_), slot_(other.slot_), state_(std::move(other.state_)) {
    // Emptied so the moved-from slot's destructor leaves the sd-bus slot alone.
    other.slot_ = nullptr;
}

BusSlot& BusSlot::operator=(BusSlot&& other) noexcept {
    if (this != &other) {
        // The slot this held is removed before it takes over the other's.
        reset();
        connection_ = other.connection_;
        slot_ = other.slot_;
        state_ = std::move(other.state_);
        other.slot_ = nullptr;
    }
    return *this;
}

void BusSlot::reset() {
    if (slot_ != nullptr) {
        // Unref under the bus lock, so it can't overlap the loop dispatching this slot's callback;
        // the lock is recursive, so a handler in the loop thread can drop its own slot.
        connection_->withBus([this](sd_bus*) { sd_bus_slot_unref(slot_); });
        slot_ = nullptr;
    }
    // The state goes only after the sd-bus slot, so no callback can still reach it through
    // userdata.
    state_.reset();
}

// Nonblocking, so wake() never stalls on a full counter.
BusConnection::BusConnection(Descriptors descriptors) : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wakeFd_.valid()) {
        throw sdbus::createError(errno, "Failed to create an event descriptor");
    }
    check(sd_bus_new(&bus_), "Failed to create a bus connection");
    try {
        // An unset or empty variable falls back to the standard socket.
        const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        check(sd_bus_set_address(bus_, address != nullptr && *address != '\0' ? address : kSystemBusSocket),
              "Failed to set the system bus address");
        // As a bus client the connection sends Hello and is given a unique name.
        check(sd_bus_set_bus_client(bus_, 1), "Failed to make the connection a bus client");
        check(sd_bus_negotiate_fds(bus_, descriptors == Descriptors::Accepted ? 1 : 0),
              "Failed to choose descriptor passing");
        check(sd_bus_start(bus_), "Failed to connect to the system bus");
        // Waits for the daemon's answer to Hello: a bus that refuses us fails here.
        const char* unique = nullptr;
        check(sd_bus_get_unique_name(bus_, &unique), "Failed to connect to the system bus");
    } catch (...) {
        // A constructor that throws runs no destructor, so the half-made bus is closed on this
        // path instead.
        sd_bus_close_unref(bus_);
        throw;
    }
}

BusConnection::~BusConnection() {
    // Taken so that no other thread uses the bus while it is freed.
    std::lock_guard<std::recursive_mutex> bus(busMutex_);
    // Replies still queued go out before the connection closes.
    sd_bus_flush_close_unref(bus_);
}

BusConnection::NameRequest BusConnection::requestName(const std::string& name) {
    int r = 0;
    withBus([&](sd_bus* bus) { r = sd_bus_request_name(bus, name.c_str(), 0); });
    // With no flags, sd-bus does not queue for the name; -EEXIST means another connection owns it,
    // and any other negative result raises.
    if (r == -EEXIST) {
        return NameRequest::TakenByAnother;
    }
    check(r, "Failed to request the bus name");
    return NameRequest::Owned;
}

void BusConnection::withBus(const std::function<void(sd_bus* bus)>& use) {
    {
        std::lock_guard<std::mutex> turn(turnMutex_);
        // Counted before waiting for busMutex_, so the loop, which waits for a zero count before
        // it locks, lets this caller in.
        ++callersWaiting_;
    }
    {
        std::lock_guard<std::recursive_mutex> bus(busMutex_);
        {
            std::lock_guard<std::mutex> turn(turnMutex_);
            // Uncounted once the lock is held, and the loop is woken from its turn wait so it can
            // queue on busMutex_ again.
            --callersWaiting_;
        }
        turnChanged_.notify_all();
        // Declared after the lock guard, so the wake-up is written even when `use` throws, and
        // before the lock is released.
        struct WakeLoop {
            BusConnection& connection;
            // A call made here may have read and queued messages the loop has not seen.
            ~WakeLoop() { connection.wake(); }
        } wakeLoop{*this};
        use(bus_);
    }
}

void BusConnection::call(const char* destination, const char* path, const char* interface, const char* member,
                         const std::function<void(sd_bus_message* call)>& append,
                         const std::function<void(sd_bus_message* reply)>& read,
                         std::chrono::microseconds timeout, Earlier earlier) {
    // At most this many queued messages are handled before a failure is raised.
    constexpr int kEarlierMessagesHandled = 64;
    withBus([&](sd_bus* bus) {
        const MessageRef call = newCall(bus, destination, path, interface, member, append);
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* rawReply = nullptr;
        // Blocks with the bus lock held; a zero timeout leaves the choice to sd-bus.
        const int r = sd_bus_call(bus, call.get(), static_cast<std::uint64_t>(timeout.count()), &error, &rawReply);
        const MessageRef reply(rawReply, sd_bus_message_unref);
        if (r < 0) {
            // The reply's D-Bus error wins; otherwise, as for a timeout or a broken connection,
            // the errno names the failure.
            const sdbus::Error failure = sd_bus_error_is_set(&error)
                                             ? sdbus::Error(error.name, error.message ? error.message : "")
                                             : sdbus::createError(-r, std::string("Failed to call ") + member);
            sd_bus_error_free(&error);
            if (earlier == Earlier::HandledOnFailure) {
                // Handlers run here in the caller's thread, with the lock still held, before the
                // exception leaves.
                for (int i = 0; i < kEarlierMessagesHandled && sd_bus_process(bus, nullptr) > 0; ++i) {
                }
            }
            throw failure;
        }
        // `read` runs only on success, still under the bus lock.
        if (read) {
            read(reply.get());
        }
    });
}

BusSlot BusConnection::callAsync(const char* destination, const char* path, const char* interface,
                                 const char* member, const std::function<void(sd_bus_message* call)>& append,
                                 Handler replied, std::chrono::microseconds timeout) {
    BusSlot slot;
    slot.connection_ = this;
    // The raw pointer goes to sd-bus as userdata; the returned slot owns the state through state_.
    auto state = std::make_shared<SlotState>(std::move(replied));
    withBus([&](sd_bus* bus) {
        const MessageRef call = newCall(bus, destination, path, interface, member, append);
        check(sd_bus_call_async(bus, &slot.slot_, call.get(), runHandler, state.get(),
                                static_cast<std::uint64_t>(timeout.count())),
              "Failed to send a method call");
    });
    // Set only after the call is sent: on a throw, the local slot holds no sd-bus slot and the
    // state dies with this frame.
    slot.state_ = std::move(state);
    return slot;
}

BusSlot BusConnection::addMatch(const std::string& rule, Handler handler) {
    BusSlot slot;
    slot.connection_ = this;
    auto state = std::make_shared<SlotState>(std::move(handler));
    withBus([&](sd_bus* bus) {
        check(sd_bus_add_match(bus, &slot.slot_, rule.c_str(), runHandler, state.get()), "Failed to add a match");
    });
    slot.state_ = std::move(state);
    return slot;
}

BusSlot BusConnection::addObject(const char* path, const char* interface, const void* vtable, void* userdata) {
    BusSlot slot;
    slot.connection_ = this;
    withBus([&](sd_bus* bus) {
        // No state here: the vtable and userdata stay the caller's to keep alive while the slot
        // lives.
        check(sd_bus_add_object_vtable(bus, &slot.slot_, path, interface, static_cast<const sd_bus_vtable*>(vtable),
                                       userdata),
              "Failed to register the object");
    });
    return slot;
}

void BusConnection::enterEventLoop() {
    // Messages handled in a row before the quiet work gets a turn anyway.
    constexpr int kMessagesPerQuietTurn = 8;
    // Messages handled since quiet work last had a turn.
    int messagesInARow = 0;
    for (;;) {
        {
            // A caller of another thread goes first: under a flood of
            // messages the loop would otherwise take the lock again and again.
            std::unique_lock<std::mutex> turn(turnMutex_);
            turnChanged_.wait(turn, [this] { return callersWaiting_ == 0; });
        }
        // Clears the flag as it reads it, so a later enterEventLoop runs until the next
        // leaveEventLoop.
        if (leaving_.exchange(false)) {
            answerWhatCameIn();
            return;
        }
        int r = 0;
        bool worked = false;
        {
            std::lock_guard<std::recursive_mutex> bus(busMutex_);
            // r is positive when a message was handled and zero when none waited.
            r = sd_bus_process(bus_, nullptr);
            // Only once all replies so far are written: a reply sent now goes
            // out behind every one still queued, and root's next one behind it.
            const bool writing = (sd_bus_get_events(bus_) & POLLOUT) != 0;
            // Example: after 8 messages in a row with no reply still being written, the next pass
            // runs quiet work even though r is 1, and the count starts over.
            if (r >= 0 && quietWork_ && !writing && (r == 0 || messagesInARow >= kMessagesPerQuietTurn)) {
                messagesInARow = 0;
                worked = runQuietWork();
            } else if (r > 0) {
                ++messagesInARow;
            }
        }
        // Raised only after the lock is released.
        if (r < 0) {
            throw sdbus::createError(-r, "Failed to process bus requests");
        }
        // Waits only when the pass did nothing; otherwise it goes round at once.
        if (r == 0 && !worked) {
            wait();
        }
    }
}

void BusConnection::answerWhatCameIn() {
    // A client that asked just before the loop ends (what a reboot did, say,
    // once the shutdown that follows it ends the service) hears the answer
    // instead of that the service went without one. Bounded, so that a
    // flood of calls can't hold the end off.
    constexpr int kMessagesAnsweredAtTheEnd = 64;
    std::lock_guard<std::recursive_mutex> bus(busMutex_);
    // Handles up to 64 messages, then flushes, which blocks until the queued output is written.
    for (int i = 0; i < kMessagesAnsweredAtTheEnd && sd_bus_process(bus_, nullptr) > 0; ++i) {
    }
    sd_bus_flush(bus_);
}

bool BusConnection::runQuietWork() {
    try {
        return quietWork_();
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Bus message handler failed: %s", e.what());
        // A failure counts as work done, so the loop goes round again rather than waiting.
        return true;
    }
}

void BusConnection::leaveEventLoop() {
    // Set before waking, so the loop sees the flag once poll returns.
    leaving_ = true;
    wake();
}

void BusConnection::wake() {
    // Adds one to the eventfd counter, which keeps it readable until wait() reads it back to zero.
    const std::uint64_t one = 1;
    // A full counter already wakes the loop.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_.get(), &one, sizeof one);
}

void BusConnection::wait() {
    int fd = -1;
    int events = 0;
    std::uint64_t until = 0;
    {
        // The descriptor, events and deadline are read under the lock; the poll itself runs
        // without it, so callers of withBus can use the bus meanwhile.
        std::lock_guard<std::recursive_mutex> bus(busMutex_);
        fd = sd_bus_get_fd(bus_);
        events = sd_bus_get_events(bus_);
        check(fd, "Failed to get the bus descriptor");
        check(events, "Failed to wait for the bus");
        check(sd_bus_get_timeout(bus_, &until), "Failed to wait for the bus");
    }
    int timeoutMs = -1;
    if (until != UINT64_MAX) {
        const std::uint64_t now = monotonicMicroseconds();
        // The deadline is absolute; the time left is rounded up to whole milliseconds and capped
        // at a minute, so 1500 µs left gives (1500+999)/1000 = 2 ms. UINT64_MAX means no deadline,
        // and -1 makes poll wait without limit.
        timeoutMs = until <= now ? 0 : static_cast<int>(std::min<std::uint64_t>((until - now + 999) / 1000, 60000));
    }
    pollfd fds[2] = {{fd, static_cast<short>(events), 0}, {wakeFd_.get(), POLLIN, 0}};
    // An interrupted poll just returns, and the loop goes round again.
    if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) {
        throw sdbus::createError(errno, "Failed to wait for the bus");
    }
    if ((fds[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        // Reading resets the counter, so one read drains any number of wakes.
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_.get(), &count, sizeof count);
    }
}

}  // namespace com::tavolab
