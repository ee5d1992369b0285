#include "LoginCtl.hpp"

#include <fcntl.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "ServiceLog.hpp"

namespace com::tavolab {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kBusDaemonName = "org.freedesktop.DBus";
constexpr const char* kBusDaemonPath = "/org/freedesktop/DBus";

constexpr const char* kOwnerChangedRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.freedesktop.login1'";
constexpr const char* kShutdownRule =
    "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
    "interface='org.freedesktop.login1.Manager',member='PrepareForShutdown'";

void checkMessage(int r) {
    if (r < 0) {
        throw sdbus::createError(-r, "Failed to build or read a message");
    }
}

std::string senderOf(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    return sender != nullptr ? sender : "";
}

}  // namespace

LoginCtl& LoginCtl::instance() {
    static LoginCtl client;
    return client;
}

LoginCtl::~LoginCtl() { disconnect(); }

void LoginCtl::connect() { connection(); }

BusConnection& LoginCtl::connection() {
    // Once made, the connection is found without the lock: the client's
    // thread gets here in handlers, holding the bus's lock, which making the
    // connection takes under this one.
    if (BusConnection* made = made_.load(std::memory_order_acquire)) {
        return *made;
    }
    // Both the main thread and the client's own thread can get here first.
    std::lock_guard<std::mutex> guard(connectionMutex_);
    if (connection_) {
        return *connection_;
    }
    logLine(LOG_INFO, "LoginCtl: Creating proxy to %s", kLogindPath);
    auto connection = std::make_unique<BusConnection>(BusConnection::Descriptors::Refused);
    // Subscribed before the owner is asked, so that no change in between is missed.
    BusSlot ownerMatch = connection->addMatch(kOwnerChangedRule, [this](sd_bus_message* m) { onOwnerChanged(m); });
    BusSlot shutdownMatch = connection->addMatch(kShutdownRule, [this](sd_bus_message* m) { onShutdownSignal(m); });
    std::string owner;
    try {
        connection->call(
            kBusDaemonName, kBusDaemonPath, kBusDaemonName, "GetNameOwner",
            [](sd_bus_message* call) { checkMessage(sd_bus_message_append(call, "s", kLogindName)); },
            [&](sd_bus_message* reply) {
                const char* name = nullptr;
                checkMessage(sd_bus_message_read(reply, "s", &name));
                owner = name;
            });
    } catch (const sdbus::Error& e) {
        // Not started yet: its NameOwnerChanged says when it is.
        if (e.getName() != "org.freedesktop.DBus.Error.NameHasNoOwner") {
            throw;
        }
    }
    {
        std::lock_guard<std::mutex> ownerGuard(ownerMutex_);
        logindOwner_ = owner;
    }
    connection_ = std::move(connection);
    made_.store(connection_.get(), std::memory_order_release);
    ownerMatch_ = std::move(ownerMatch);
    shutdownMatch_ = std::move(shutdownMatch);
    loopThread_ = std::thread([this, connection = connection_.get()] {
        loopThreadId_ = std::this_thread::get_id();
        try {
            connection->enterEventLoop();
        } catch (const std::exception& e) {
            logLine(LOG_ERR, "LoginCtl: event loop has raised exception: %s", e.what());
            lost_ = true;
            connectionLost();
        }
    });
    return *connection_;
}

void LoginCtl::disconnect() {
    std::unique_ptr<BusConnection> connection;
    std::thread loopThread;
    BusSlot shutdownMatch;
    BusSlot ownerMatch;
    {
        std::lock_guard<std::mutex> guard(connectionMutex_);
        if (!connection_) {
            return;
        }
        made_.store(nullptr, std::memory_order_release);
        connection = std::move(connection_);
        loopThread = std::move(loopThread_);
        shutdownMatch = std::move(shutdownMatch_);
        ownerMatch = std::move(ownerMatch_);
    }
    logLine(LOG_INFO, "LoginCtl: disconnecting from %s", kLogindPath);
    connection->leaveEventLoop();
    if (loopThread.joinable()) {
        loopThread.join();
    }
    // The matches, declared after the connection, go before it.
}

void LoginCtl::onOwnerChanged(sd_bus_message* signal) {
    // Only the bus daemon speaks under its own name. A change sent by anyone
    // else would make its sender logind.
    const std::string sender = senderOf(signal);
    if (sender != kBusDaemonName) {
        logForged("NameOwnerChanged", sender, kBusDaemonName);
        return;
    }
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) < 0 || std::strcmp(name, kLogindName) != 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(ownerMutex_);
    logindOwner_ = newOwner;
}

void LoginCtl::onShutdownSignal(sd_bus_message* signal) {
    const std::string sender = senderOf(signal);
    bool fromLogind = false;
    {
        std::lock_guard<std::mutex> guard(ownerMutex_);
        fromLogind = !sender.empty() && sender == logindOwner_;
    }
    if (!fromLogind) {
        logForged("PrepareForShutdown", sender, kLogindName);
        return;
    }
    int start = 0;
    if (sd_bus_message_read_basic(signal, 'b', &start) <= 0) {
        logLine(LOG_WARNING, "LoginCtl: PrepareForShutdown without its argument: ignored");
        return;
    }
    prepareForShutdown(start != 0);
}

void LoginCtl::logForged(const char* member, const std::string& sender, const char* rightfulSender) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastForgedLogged_ < std::chrono::seconds(1)) {
        ++forgedNotLogged_;
        return;
    }
    if (forgedNotLogged_ > 0) {
        logLine(LOG_WARNING, "LoginCtl: %lu more forged signals ignored", forgedNotLogged_);
        forgedNotLogged_ = 0;
    }
    logLine(LOG_WARNING, "LoginCtl: %s from %s, which is not %s: ignored", member, sender.c_str(), rightfulSender);
    lastForgedLogged_ = now;
}

void LoginCtl::callManager(const char* member, const std::function<void(sd_bus_message* call)>& appendArguments,
                           std::chrono::microseconds timeout, BusConnection::Earlier earlier) {
    connection().call(kLogindName, kLogindPath, kManagerInterface, member, appendArguments, {}, timeout, earlier);
}

void LoginCtl::flushDevices(std::chrono::microseconds timeout) {
    connect();
    logLine(LOG_INFO, "LoginCtl: Flushing devices");
    callManager(
        "FlushDevices", [](sd_bus_message* call) { checkMessage(sd_bus_message_append(call, "b", 0)); }, timeout);
}

int LoginCtl::inhibit(const std::string& what, const std::string& who, const std::string& why,
                      const std::string& mode) {
    connect();
    // The lock is a descriptor, which only a connection that accepts
    // descriptors can receive. It gets one for this call alone: the lasting
    // connection refuses them, so that nobody can fill the service's
    // descriptor table through it.
    BusConnection once(BusConnection::Descriptors::Accepted);
    int lock = -1;
    once.call(
        kLogindName, kLogindPath, kManagerInterface, "Inhibit",
        [&](sd_bus_message* call) {
            checkMessage(sd_bus_message_append(call, "ssss", what.c_str(), who.c_str(), why.c_str(), mode.c_str()));
        },
        [&](sd_bus_message* reply) {
            int received = -1;
            checkMessage(sd_bus_message_read(reply, "h", &received));
            // The reply closes its own copy.
            lock = ::fcntl(received, F_DUPFD_CLOEXEC, 3);
            if (lock < 0) {
                throw sdbus::createError(errno, "Failed to keep the inhibitor lock");
            }
        });
    return lock;
}

void LoginCtl::attachDevice(const std::string& seat, const std::string& path) {
    connect();
    logLine(LOG_INFO, "Attaching device '%s' to seat '%s'", path.c_str(), seat.c_str());
    try {
        callManager("AttachDevice", [&](sd_bus_message* call) {
            checkMessage(sd_bus_message_append(call, "ssb", seat.c_str(), path.c_str(), 0));
        });
    } catch (const std::exception& e) {
        // The attachment goes on with the next device; the reason is what an
        // administrator needs to find why a seat lacks it.
        logLine(LOG_ERR, "Can't attach device '%s' to seat '%s': %s", path.c_str(), seat.c_str(), e.what());
    }
}

LoginCtl::PendingAttachments::PendingAttachments(BusConnection& bus, std::vector<SeatDevice> devices,
                                                 Clock::time_point deadline)
    : bus_(bus), devices_(std::move(devices)), deadline_(deadline) {
    calls_.reserve(std::min(devices_.size(), kAttachmentsInFlight));
}

void LoginCtl::PendingAttachments::sendMore() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (sending_) {
        // The one sending sees the room this answer made before it stops.
        return;
    }
    sending_ = true;
    while (!abandoned_ && !failure_ && sent_ < devices_.size() && sent_ - answers_ < kAttachmentsInFlight) {
        const std::size_t index = sent_++;
        const SeatDevice& device = devices_[index];
        // Not under the lock: the bus's lock, taken to send, is held by the
        // client's thread while it hands an answer to answered(), which
        // takes this one.
        lock.unlock();
        // sd-bus's own timeout a little behind the deadline, so that the
        // deadline decides and every answer counts as logind's.
        const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(
            std::max(deadline_ - Clock::now(), Clock::duration::zero()) + std::chrono::seconds(1));
        BusSlot call;
        std::optional<sdbus::Error> failure;
        try {
            call = bus_.callAsync(
                kLogindName, kLogindPath, kManagerInterface, "AttachDevice",
                [&](sd_bus_message* message) {
                    checkMessage(
                        sd_bus_message_append(message, "ssb", device.seat.c_str(), device.path.c_str(), 0));
                },
                [self = shared_from_this(), index](sd_bus_message* reply) { self->answered(reply, index); },
                timeout);
        } catch (const sdbus::Error& e) {
            failure = e;
        }
        lock.lock();
        if (failure) {
            failure_ = std::move(failure);
        } else {
            calls_.push_back(std::move(call));
        }
    }
    sending_ = false;
    lock.unlock();
    changed_.notify_all();
}

void LoginCtl::PendingAttachments::answered(sd_bus_message* reply, std::size_t index) {
    if (const auto refusal = errorOf(reply)) {
        logLine(LOG_ERR, "Can't attach device '%s' to seat '%s': %s", devices_[index].path.c_str(),
                devices_[index].seat.c_str(), refusal->what());
    }
    bool all = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        all = ++answers_ == devices_.size();
    }
    // The waiter wakes for the last answer alone; the room an answer makes
    // is used here.
    if (all) {
        changed_.notify_all();
    }
    sendMore();
}

void LoginCtl::PendingAttachments::wait(Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool done = changed_.wait_until(lock, deadline, [this] { return answers_ == devices_.size() || failure_; });
    const std::size_t unanswered = devices_.size() - answers_;
    std::optional<sdbus::Error> failure = failure_;
    lock.unlock();
    abandon();
    if (failure) {
        throw *failure;
    }
    if (!done) {
        throw sdbus::createError(ETIMEDOUT, "logind did not answer " + std::to_string(unanswered) + " of " +
                                                std::to_string(devices_.size()) + " attachments in time");
    }
}

void LoginCtl::PendingAttachments::abandon() {
    std::unique_lock<std::mutex> lock(mutex_);
    abandoned_ = true;
    // A call being sent is waited for: it is kept once it is out.
    changed_.wait(lock, [this] { return !sending_; });
    std::vector<BusSlot> calls = std::move(calls_);
    lock.unlock();
    // Each takes the bus's lock: not under this one. Their handlers, which
    // hold this object, go with them.
    calls.clear();
}

std::shared_ptr<LoginCtl::PendingAttachments> LoginCtl::sendAttachments(std::vector<SeatDevice> devices,
                                                                        Clock::time_point deadline) {
    auto pending = std::make_shared<PendingAttachments>(connection(), std::move(devices), deadline);
    pending->sendMore();
    return pending;
}

void LoginCtl::attachDevices(const std::vector<SeatDevice>& devices, Clock::time_point deadline) {
    for (const SeatDevice& device : devices) {
        logLine(LOG_INFO, "Attaching device '%s' to seat '%s'", device.path.c_str(), device.seat.c_str());
    }
    sendAttachments(devices, deadline)->wait(deadline);
}

void LoginCtl::reboot(std::chrono::microseconds timeout) {
    connect();
    logLine(LOG_INFO, "LoginCtl: Rebooting system");
    // logind refuses a reboot while a shutdown it announced goes on. The
    // announcement came before the refusal, and reaches its handlers before
    // the caller hears of the refusal.
    callManager(
        "Reboot", [](sd_bus_message* call) { checkMessage(sd_bus_message_append(call, "b", 0)); }, timeout,
        BusConnection::Earlier::HandledOnFailure);
}

std::optional<std::chrono::microseconds> LoginCtl::inhibitDelayMax() {
    std::call_once(delayAsked_, [this] {
        try {
            std::uint64_t delay = 0;
            connection().call(
                kLogindName, kLogindPath, "org.freedesktop.DBus.Properties", "Get",
                [](sd_bus_message* call) {
                    checkMessage(sd_bus_message_append(call, "ss", kManagerInterface, "InhibitDelayMaxUSec"));
                },
                [&](sd_bus_message* reply) { checkMessage(sd_bus_message_read(reply, "v", "t", &delay)); });
            inhibitDelayMax_ = std::chrono::microseconds(delay);
        } catch (const std::exception& e) {
            logLine(LOG_INFO, "LoginCtl: logind's InhibitDelayMaxUSec unknown: %s", e.what());
        }
    });
    return inhibitDelayMax_;
}

}  // namespace com::tavolab
