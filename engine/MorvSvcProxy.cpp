/*
 * Builds the service proxy on its own system-bus connection, registering it when constructed and
 * unregistering it before its bases are destroyed.
 */
#include "MorvSvcProxy.hpp"

namespace com::tavolab {

MorvSvcProxy::MorvSvcProxy(std::string destination, std::string objectPath)
    : ProxyInterfaces(std::move(destination), std::move(objectPath)) {
    registerProxy();
}

// The connection base is listed first, so it is built before ProxyInterfaces is given that
// connection.
MorvSvcProxy::MorvSvcProxy(std::string destination, std::string objectPath, dont_run_event_loop_thread_t)
    : OwnedConnection{sdbus::createSystemBusConnection()},
      ProxyInterfaces(*connection, std::move(destination), std::move(objectPath)) {
    registerProxy();
}

MorvSvcProxy::~MorvSvcProxy() { unregisterProxy(); }

}  // namespace com::tavolab
