#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/signals2/connection.hpp>
#include <sdbus-c++/sdbus-c++.h>

#include "CallerAuthorizer.hpp"
#include "ConfigStore.hpp"
#include "ConfinedFiles.hpp"
#include "MorvSvc_adaptor.h"
#include "SeatAttacher.hpp"
#include "UniqueFd.hpp"
#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// The service object on "/com/tavolab/morvsvc". Constructing it publishes
// the interface, connects the logind client, takes the shutdown delay lock
// and subscribes to logind's shutdown notification.
class MorvSvcServer final : public sdbus::AdaptorInterfaces<MorvSvc_adaptor> {
public:
    MorvSvcServer(sdbus::IConnection& connection, std::string objectPath);
    ~MorvSvcServer();

    MorvSvcServer(const MorvSvcServer&) = delete;
    MorvSvcServer& operator=(const MorvSvcServer&) = delete;

private:
    // Every method but read_config answers once its caller is authorized,
    // which for callers that need polkit is after this returns.
    void save_config(sdbus::Result<>&& result, std::string config) override;
    std::string read_config() override;
    void reboot(sdbus::Result<>&& result) override;
    void create_dir(sdbus::Result<>&& result, std::string path, bool interactive) override;
    void set_permissions(sdbus::Result<>&& result, std::string path, int32_t permissions, bool interactive) override;
    void write_file(sdbus::Result<>&& result, std::string file_name, bool interactive,
                    std::vector<uint8_t> file_data) override;
    void read_file(sdbus::Result<std::vector<uint8_t>>&& result, std::string file_name, bool interactive) override;
    void remove_path(sdbus::Result<>&& result, std::string path, bool interactive) override;

    // Runs in the logind client's thread. The work itself goes to a thread
    // of its own: the logind thread must stay free to deliver the replies
    // that a `reboot` running in the main thread is waiting for.
    void onPrepareForShutdown(bool start);
    // Attaches the devices, releases the delay lock once and ends the loop.
    void finishShutdown();
    // Runs `body` for the current call once its caller may change things and
    // answers with what the body returns or raises; a refused caller gets
    // AccessDenied and nothing runs. Both happen in the event-loop thread.
    template <typename... Results, typename Body>
    void whenAuthorized(sdbus::Result<Results...>&& result, bool interactive, Body&& body);

    // Shared with the slot, so that a notification already on its way when
    // the object is destroyed finds the object marked gone instead of freed.
    struct ShutdownGate {
        std::mutex mutex;
        bool objectGone = false;
        bool started = false;
    };

    sdbus::IConnection& connection_;
    ConfigStore config_;
    ConfinedFiles files_;
    CallerAuthorizer authorizer_;
    SeatAttacher attacher_;
    std::shared_ptr<ShutdownGate> shutdownGate_ = std::make_shared<ShutdownGate>();
    boost::signals2::connection shutdownConnection_;
    UniqueFd delayLock_;
    std::thread shutdownWorker_;
};

}  // namespace com::tavolab
