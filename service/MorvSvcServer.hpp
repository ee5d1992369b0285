#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/signals2/connection.hpp>

#include "BusConnection.hpp"
#include "CallMessage.hpp"
#include "CallerAuthorizer.hpp"
#include "ConfigStore.hpp"
#include "ConfinedFiles.hpp"
#include "FairCallQueue.hpp"
#include "MorvSvcAdaptor.hpp"
#include "SeatAttacher.hpp"
#include "UniqueFd.hpp"
#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// The service object on "/com/tavolab/morvsvc". Constructing it publishes
// the interface, connects the logind client, subscribes to logind's shutdown
// notification, follows udev, takes the shutdown delay lock and makes the
// seat lists, in that order: a shutdown announced at any point of it gets
// its attachment, made once the lists are.
class MorvSvcServer final : public MorvSvc_adaptor {
public:
    MorvSvcServer(BusConnection& connection, std::string objectPath);
    ~MorvSvcServer();

    // Whether the loop was left because logind's connection broke: the
    // service then ends with a failure, so that it is started again.
    bool lostLogind() const { return shutdownGate_->lostLogind; }

    MorvSvcServer(const MorvSvcServer&) = delete;
    MorvSvcServer& operator=(const MorvSvcServer&) = delete;

    // The longest a shutdown pass waits for logind; the unit's TimeoutStopSec
    // is longer, so that systemd, stopping the service at a shutdown, lets
    // it finish its attachment.
    static constexpr std::chrono::seconds kShutdownAttachBound{60};

private:
    // Every method but read_config answers once its caller is authorized,
    // which for callers that need polkit is after the method returns;
    // read_config, which anyone may call, answers root and the admin group at
    // once and anyone else in their turn.
    void save_config(sd_bus_message* call) override;
    void read_config(sd_bus_message* call) override;
    void reboot(sd_bus_message* call) override;
    void create_dir(sd_bus_message* call) override;
    void set_permissions(sd_bus_message* call) override;
    void write_file(sd_bus_message* call) override;
    void read_file(sd_bus_message* call) override;
    void remove_path(sd_bus_message* call) override;
    // Anyone may ask, as for read_config, and is answered in the same way.
    void seat_info_updated(sd_bus_message* call) override;
    // Answers a call that reads only: root and the admin group at once,
    // anyone else in their turn.
    void serveReading(sd_bus_message* call, std::function<void(const CallMessage&)> answer);

    // Runs in the logind client's thread. It sends the calls planned ahead
    // when it can without waiting for anything; the rest of the work goes
    // to a thread of its own: the logind thread must stay free to deliver
    // the replies that the attachment, or a `reboot` running in the main
    // thread, waits for.
    void onPrepareForShutdown(bool start);
    // Runs in the logind client's thread when its connection broke.
    void onLogindLost();
    // Attaches the devices (`sent`: ends the pass onPrepareForShutdown
    // began), releases the delay lock once and ends the loop.
    void finishShutdown(std::chrono::steady_clock::time_point noticed, bool sent);
    static std::chrono::milliseconds shutdownAttachBound();
    // Whether logind has announced a shutdown.
    bool shutdownAnnounced();
    // No notification reaches the object from now on, and the shutdown
    // work that one started has ended.
    void stopHearingLogind();
    // What a method does once its caller may: answers the call (the views
    // into the call's arguments stay valid until it has).
    using Work = std::function<void(const CallMessage&)>;
    struct Checked {
        bool interactive;
        Work work;
    };
    // Whether polkit needs an argument of the call: `interactive`.
    enum class Interaction { Fixed, Argument };
    // Serves a call that changes things. First the caller's credentials,
    // before any argument is read: root and the admin group are served at
    // once. Anyone else's call waits its turn (waitTurn), arguments unread;
    // then polkit is asked, and only then are the arguments read, unless
    // polkit needs `interactive` from them: `read` then takes the arguments
    // as views into the message and refuses what is too large, before polkit
    // is asked and the message kept meanwhile. The work runs once the caller
    // may. A refused caller gets AccessDenied and nothing runs. All of it
    // happens in the event-loop thread.
    void serveChecked(sd_bus_message* call, Interaction interaction, const std::function<Checked(CallMessage&)>& read);
    // Queues an unprivileged caller's call in its user's turn; answers it at
    // once with the service error "Service is busy: ..." when too many wait.
    void waitTurn(const std::shared_ptr<CallMessage>& message, uid_t user, FairCallQueue::Call call);

    // Shared with the slot, so that a notification already on its way when
    // the object is destroyed finds the object marked gone instead of freed.
    struct ShutdownGate {
        std::mutex mutex;
        bool objectGone = false;
        bool started = false;
        std::atomic<bool> lostLogind{false};
        // Set once logind took the reboot this service asked for, with the
        // seats attached, or refused it for a shutdown it had announced: the
        // shutdown pass that follows attaches nothing again. A save that
        // comes in between (a client that knew no better than to undo its
        // switch, say) then waits for the next shutdown instead of undoing
        // the seats of this one.
        std::atomic<bool> rebootRequested{false};
    };

    BusConnection& connection_;
    ConfigStore config_;
    ConfinedFiles files_;
    CallerAuthorizer authorizer_;
    FairCallQueue waiting_;
    SeatAttacher attacher_;
    std::shared_ptr<ShutdownGate> shutdownGate_ = std::make_shared<ShutdownGate>();
    boost::signals2::connection shutdownConnection_;
    boost::signals2::connection lostConnection_;
    // The lock may be taken after a shutdown that was announced before it
    // has been handled; it is then given back at once.
    std::mutex delayLockMutex_;
    bool shutdownFinished_ = false;
    UniqueFd delayLock_;
    std::thread shutdownWorker_;
};

}  // namespace com::tavolab
