#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "BusConnection.hpp"

namespace com::tavolab {

// The service's one client of logind's manager interface. It has a bus
// connection and event-loop thread of its own, so the shutdown notification
// arrives there while the main thread serves method calls.
class LoginCtl {
public:
    static LoginCtl& instance();

    // Connects and subscribes once; later calls do nothing.
    void connect();
    void disconnect();

    using Clock = std::chrono::steady_clock;
    struct SeatDevice {
        std::string seat;
        std::string path;
    };

    // Drops every earlier device-to-seat assignment. logind handles its
    // calls one after the other, so an attachment sent after the answer
    // finds the flush done: no pause follows. A zero timeout is sd-bus's.
    void flushDevices(std::chrono::microseconds timeout = std::chrono::microseconds(0));
    // Returns the descriptor of an inhibitor lock; the caller owns it.
    int inhibit(const std::string& what, const std::string& who, const std::string& why, const std::string& mode);
    // A refusal is logged as an error with logind's reason and swallowed,
    // so one bad device does not stop the others.
    void attachDevice(const std::string& seat, const std::string& path);
    // Attachment calls on their way to logind, sent without waiting for
    // each answer (logind takes them in the order sent): at most
    // kAttachmentsInFlight unanswered at a time, below the bus daemon's limit
    // of pending replies per connection; each answer, in the client's
    // thread, sends the next. A refusal is logged as attachDevice logs it.
    // Each ends with wait() or abandon(): until then its calls hold it.
    class PendingAttachments : public std::enable_shared_from_this<PendingAttachments> {
    public:
        // Returns once logind has answered every one; raises sdbus::Error
        // when the deadline comes first, or when a call can't be sent. The
        // calls still unanswered are dropped then: their answers reach nobody.
        void wait(Clock::time_point deadline);
        // Drops what is still unanswered or unsent, at once.
        void abandon();

        PendingAttachments(BusConnection& bus, std::vector<SeatDevice> devices, Clock::time_point deadline);
        PendingAttachments(const PendingAttachments&) = delete;
        PendingAttachments& operator=(const PendingAttachments&) = delete;

    private:
        friend class LoginCtl;
        // Sends while there is room, from whichever thread finds it: the one
        // that starts, or the client's as answers come. One sends at a time,
        // so that the calls keep their order.
        void sendMore();
        void answered(sd_bus_message* reply, std::size_t index);

        BusConnection& bus_;
        const std::vector<SeatDevice> devices_;
        const Clock::time_point deadline_;
        std::mutex mutex_;
        std::condition_variable changed_;
        std::size_t sent_ = 0;
        std::size_t answers_ = 0;
        bool sending_ = false;
        bool abandoned_ = false;
        std::optional<sdbus::Error> failure_;
        std::vector<BusSlot> calls_;
    };
    // Sends the first of the calls now, in the calling thread, which may be
    // the client's own (a handler of prepareForShutdown): nothing here waits
    // for logind. A failure to send is raised by wait().
    std::shared_ptr<PendingAttachments> sendAttachments(std::vector<SeatDevice> devices, Clock::time_point deadline);
    // Logs each device, sends the calls as sendAttachments does and waits
    // for their answers.
    void attachDevices(const std::vector<SeatDevice>& devices, Clock::time_point deadline);
    // A refusal raises sdbus::Error once every PrepareForShutdown logind
    // sent before it has reached prepareForShutdown.
    void reboot(std::chrono::microseconds timeout = std::chrono::microseconds(0));
    // logind's InhibitDelayMaxUSec: how long it waits for a delay lock
    // before a shutdown goes on. Asked once, at the first call; nothing
    // when logind does not tell.
    std::optional<std::chrono::microseconds> inhibitDelayMax();

    static constexpr std::size_t kAttachmentsInFlight = 64;

    // Carries the argument of every PrepareForShutdown that logind sent, in
    // the client's thread (in reboot's caller's when logind refused the
    // reboot). Anyone on the bus can send a signal straight to
    // our connection, past the match rule: one whose sender is not the
    // connection that owns logind's name is logged and dropped.
    boost::signals2::signal<void(bool)> prepareForShutdown;
    // Emitted once, in the client's thread, when its connection broke: from
    // then on no notification arrives.
    boost::signals2::signal<void()> connectionLost;
    bool connectionIsLost() const { return lost_; }
    // Whether the caller runs in the client's own thread, where
    // prepareForShutdown's handlers run but for a refused reboot's.
    bool inClientThread() const { return std::this_thread::get_id() == loopThreadId_.load(); }

    LoginCtl(const LoginCtl&) = delete;
    LoginCtl& operator=(const LoginCtl&) = delete;

private:
    LoginCtl() = default;
    ~LoginCtl();

    BusConnection& connection();
    void callManager(const char* member, const std::function<void(sd_bus_message* call)>& append,
                     std::chrono::microseconds timeout = std::chrono::microseconds(0),
                     BusConnection::Earlier earlier = BusConnection::Earlier::LeftForTheLoop);
    void onShutdownSignal(sd_bus_message* signal);
    void onOwnerChanged(sd_bus_message* signal);
    // Logs a dropped forged signal, at most one a second: a flood of them
    // must not become a flood of log lines, nor wait on the log.
    void logForged(const char* member, const std::string& sender, const char* rightfulSender);

    std::mutex connectionMutex_;
    std::unique_ptr<BusConnection> connection_;
    // connection_ once it is made, for the calls that find it without the lock.
    std::atomic<BusConnection*> made_{nullptr};
    BusSlot shutdownMatch_;
    BusSlot ownerMatch_;
    std::thread loopThread_;
    // Set by the thread itself: a signal may reach it before loopThread_ is.
    std::atomic<std::thread::id> loopThreadId_{};
    std::atomic<bool> lost_{false};
    std::once_flag delayAsked_;
    std::optional<std::chrono::microseconds> inhibitDelayMax_;
    // The unique name that owns logind's name: asked once, then followed
    // through the bus daemon's NameOwnerChanged, so that a signal costs no
    // round trip, whatever a flood of forged ones.
    std::mutex ownerMutex_;
    std::string logindOwner_;
    // Used where signals are handled, one thread at a time.
    std::chrono::steady_clock::time_point lastForgedLogged_{};
    unsigned long forgedNotLogged_ = 0;
};

}  // namespace com::tavolab
