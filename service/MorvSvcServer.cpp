#include "MorvSvcServer.hpp"

#include <optional>
#include <type_traits>
#include <vector>

#include "LoginCtl.hpp"
#include "ServiceError.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"

namespace com::tavolab {

MorvSvcServer::MorvSvcServer(sdbus::IConnection& connection, std::string objectPath)
    : AdaptorInterfaces(connection, std::move(objectPath)),
      connection_(connection),
      config_(ServiceSettings::current().configDir),
      files_(ServiceSettings::current().dataRoot, ServiceSettings::current().adminGid),
      authorizer_(connection, ServiceSettings::current().adminGid, ServiceSettings::current().adminGroup),
      attacher_(config_) {
    registerAdaptor();

    auto& logind = LoginCtl::instance();
    logind.connect();
    delayLock_.reset(logind.inhibit("shutdown", "Morvsvc", "Saving workplaces settings", "delay"));
    logLine(LOG_INFO, "InhibitShutdow result=%d", delayLock_.get());

    // Under the gate: a notification may arrive, and reach the handler in
    // logind's thread, before the handle is stored.
    std::lock_guard<std::mutex> guard(shutdownGate_->mutex);
    shutdownConnection_ = logind.prepareForShutdown.connect([this, gate = shutdownGate_](bool start) {
        std::lock_guard<std::mutex> guard(gate->mutex);
        if (!gate->objectGone) {
            onPrepareForShutdown(start);
        }
    });
}

MorvSvcServer::~MorvSvcServer() {
    shutdownConnection_.disconnect();
    {
        // Waits for a handler still running in logind's thread.
        std::lock_guard<std::mutex> guard(shutdownGate_->mutex);
        shutdownGate_->objectGone = true;
    }
    if (shutdownWorker_.joinable()) {
        shutdownWorker_.join();
    }
    unregisterAdaptor();
    delayLock_.reset();
}

void MorvSvcServer::onPrepareForShutdown(bool start) {
    logLine(LOG_INFO, "Got reboot notification.Start=%d", start ? 1 : 0);
    if (!start || shutdownGate_->started) {
        return;
    }
    shutdownGate_->started = true;
    shutdownWorker_ = std::thread([this] { finishShutdown(); });
}

void MorvSvcServer::finishShutdown() {
    try {
        attacher_.attachDevices();
    } catch (const std::exception& e) {
        // The shutdown goes on regardless; the flag file stays for the next start.
        logLine(LOG_ERR, "Attaching devices before shutdown failed: %s", e.what());
    }
    shutdownConnection_.disconnect();
    logLine(LOG_INFO, "Leaving event loop");
    // After the attachment and exactly once (the destructor finds -1).
    delayLock_.reset();
    connection_.leaveEventLoop();
}

namespace {

// Sends the error; the call was taken over from the bus library, so nothing
// may escape into the event loop, which would end the service.
template <typename... Results>
void answerError(const sdbus::Result<Results...>& result, const sdbus::Error& error) {
    try {
        result.returnError(error);
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Can't send error reply %s: %s", error.getName().c_str(), e.what());
    }
}

}  // namespace

template <typename... Results, typename Body>
void MorvSvcServer::whenAuthorized(sdbus::Result<Results...>&& result, bool interactive, Body&& body) {
    struct PendingCall {
        sdbus::Result<Results...> result;
        std::decay_t<Body> body;
    };
    // Shared: the decision may be copied while polkit is asked, the call is answered once.
    auto call = std::make_shared<PendingCall>(PendingCall{std::move(result), std::forward<Body>(body)});
    authorizer_.authorize(
        *getObject().getCurrentlyProcessedMessage(), interactive, [call](const std::optional<sdbus::Error>& refusal) {
            if (refusal) {
                answerError(call->result, *refusal);
                return;
            }
            try {
                if constexpr (sizeof...(Results) == 0) {
                    call->body();
                    call->result.returnResults();
                } else {
                    call->result.returnResults(call->body());
                }
            } catch (const sdbus::Error& e) {
                answerError(call->result, e);
            } catch (const std::exception& e) {
                // What the bus library makes of such an exception in a plain method.
                answerError(call->result, sdbus::Error("org.sdbuscpp.Error", e.what()));
            }
        });
}

void MorvSvcServer::save_config(sdbus::Result<>&& result, std::string config) {
    whenAuthorized(std::move(result), false,
                   [this, config = std::move(config)] { asServiceCall([&] { config_.saveConfig(config); }); });
}

std::string MorvSvcServer::read_config() {
    return asServiceCall([&] { return config_.readConfig(); });
}

void MorvSvcServer::reboot(sdbus::Result<>&& result) {
    whenAuthorized(std::move(result), false, [this] {
        asServiceCall([&] { attacher_.attachDevices(); });
        // logind's own errors reach the caller under their own names.
        LoginCtl::instance().reboot();
    });
}

void MorvSvcServer::create_dir(sdbus::Result<>&& result, std::string path, bool interactive) {
    whenAuthorized(std::move(result), interactive,
                   [this, path = std::move(path)] { asServiceCall([&] { files_.createDir(path); }); });
}

void MorvSvcServer::set_permissions(sdbus::Result<>&& result, std::string path, int32_t permissions,
                                    bool interactive) {
    whenAuthorized(std::move(result), interactive, [this, path = std::move(path), permissions] {
        asServiceCall([&] { files_.setPermissions(path, permissions); });
    });
}

void MorvSvcServer::write_file(sdbus::Result<>&& result, std::string file_name, bool interactive,
                               std::vector<uint8_t> file_data) {
    whenAuthorized(std::move(result), interactive,
                   [this, file_name = std::move(file_name), file_data = std::move(file_data)] {
                       asServiceCall([&] { files_.writeFile(file_name, file_data); });
                   });
}

void MorvSvcServer::read_file(sdbus::Result<std::vector<uint8_t>>&& result, std::string file_name,
                              bool interactive) {
    whenAuthorized(std::move(result), interactive, [this, file_name = std::move(file_name)] {
        return asServiceCall([&] { return files_.readFile(file_name); });
    });
}

void MorvSvcServer::remove_path(sdbus::Result<>&& result, std::string path, bool interactive) {
    whenAuthorized(std::move(result), interactive,
                   [this, path = std::move(path)] { asServiceCall([&] { files_.removePath(path); }); });
}

}  // namespace com::tavolab
