#include "MorvSvcProxy.hpp"

#include <sdbus-c++/sdbus-c++.h>

namespace com::tavolab {

MorvSvcProxy::MorvSvcProxy(std::string destination, std::string objectPath)
    : owned_(sdbus::createProxy(std::move(destination), std::move(objectPath))), proxy_(*owned_) {
    proxy_.finishRegistration();
}

MorvSvcProxy::MorvSvcProxy(std::string destination, std::string objectPath, dont_run_event_loop_thread_t)
    : connection_(sdbus::createSystemBusConnection()),
      owned_(sdbus::createProxy(*connection_, std::move(destination), std::move(objectPath))),
      proxy_(*owned_) {
    proxy_.finishRegistration();
}

MorvSvcProxy::~MorvSvcProxy() { proxy_.unregister(); }

std::string MorvSvcProxy::read_config() {
    std::string settings;
    proxy_.callMethod("read_config").onInterface(kInterface).storeResultsTo(settings);
    return settings;
}

void MorvSvcProxy::save_config(const std::string& settings) {
    proxy_.callMethod("save_config").onInterface(kInterface).withArguments(settings);
}

void MorvSvcProxy::reboot() { proxy_.callMethod("reboot").onInterface(kInterface); }

}  // namespace com::tavolab
