#include "MorvSvcServer.hpp"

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
      authorizer_(connection, ServiceSettings::current().adminGid),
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

void MorvSvcServer::authorizeCaller(bool interactive) {
    authorizer_.authorize(*getObject().getCurrentlyProcessedMessage(), interactive);
}

void MorvSvcServer::save_config(const std::string& config) {
    authorizeCaller(false);
    asServiceCall([&] { config_.saveConfig(config); });
}

std::string MorvSvcServer::read_config() {
    return asServiceCall([&] { return config_.readConfig(); });
}

void MorvSvcServer::reboot() {
    authorizeCaller(false);
    asServiceCall([&] { attacher_.attachDevices(); });
    // logind's own errors reach the caller under their own names.
    LoginCtl::instance().reboot();
}

void MorvSvcServer::create_dir(const std::string& path, const bool& interactive) {
    authorizeCaller(interactive);
    asServiceCall([&] { files_.createDir(path); });
}

void MorvSvcServer::set_permissions(const std::string& path, const int32_t& permissions, const bool& interactive) {
    authorizeCaller(interactive);
    asServiceCall([&] { files_.setPermissions(path, permissions); });
}

void MorvSvcServer::write_file(const std::string& file_name, const bool& interactive,
                               const std::vector<uint8_t>& file_data) {
    authorizeCaller(interactive);
    asServiceCall([&] { files_.writeFile(file_name, file_data); });
}

std::vector<uint8_t> MorvSvcServer::read_file(const std::string& file_name, const bool& interactive) {
    authorizeCaller(interactive);
    return asServiceCall([&] { return files_.readFile(file_name); });
}

void MorvSvcServer::remove_path(const std::string& path, const bool& interactive) {
    authorizeCaller(interactive);
    asServiceCall([&] { files_.removePath(path); });
}

}  // namespace com::tavolab
