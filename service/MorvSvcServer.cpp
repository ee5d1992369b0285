#include "MorvSvcServer.hpp"

#include "LoginCtl.hpp"
#include "ServiceError.hpp"
#include "ServiceLog.hpp"

namespace com::tavolab {

MorvSvcServer::MorvSvcServer(sdbus::IConnection& connection, std::string objectPath)
    : AdaptorInterfaces(connection, std::move(objectPath)), connection_(connection) {
    registerAdaptor();

    auto& logind = LoginCtl::instance();
    logind.connect();
    delayLock_.reset(logind.inhibit("shutdown", "Morvsvc", "Saving workplaces settings", "delay"));
    logLine(LOG_INFO, "InhibitShutdow result=%d", delayLock_.get());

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
    unregisterAdaptor();
    delayLock_.reset();
}

void MorvSvcServer::onPrepareForShutdown(bool start) {
    logLine(LOG_INFO, "Got reboot notification.Start=%d", start ? 1 : 0);
    if (!start) {
        return;
    }
    shutdownConnection_.disconnect();
    logLine(LOG_INFO, "Leaving event loop");
    // The lock goes before the loop is told to end: once the loop ends, the
    // main thread tears this object down.
    delayLock_.reset();
    connection_.leaveEventLoop();
}

namespace {

[[noreturn]] void notImplemented(const char* method) {
    throwServiceError(std::string(method) + " is not implemented yet");
}

}  // namespace

void MorvSvcServer::save_config(const std::string&) { notImplemented("save_config"); }
std::string MorvSvcServer::read_config() { notImplemented("read_config"); }
void MorvSvcServer::reboot() { notImplemented("reboot"); }
void MorvSvcServer::create_dir(const std::string&, const bool&) { notImplemented("create_dir"); }
void MorvSvcServer::set_permissions(const std::string&, const int32_t&, const bool&) {
    notImplemented("set_permissions");
}
void MorvSvcServer::write_file(const std::string&, const bool&, const std::vector<uint8_t>&) {
    notImplemented("write_file");
}
std::vector<uint8_t> MorvSvcServer::read_file(const std::string&, const bool&) { notImplemented("read_file"); }
void MorvSvcServer::remove_path(const std::string&, const bool&) { notImplemented("remove_path"); }

}  // namespace com::tavolab
