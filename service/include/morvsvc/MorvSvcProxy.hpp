#pragma once

#include <chrono>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>

#include "MorvSvc_proxy.h"
#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

namespace detail {
// A base, so that it is constructed before the proxy that uses it and destroyed after it.
struct OwnedConnection {
    std::unique_ptr<sdbus::IConnection> connection;
};
}  // namespace detail

// A client of the service over a system-bus connection of its own. Calls are
// synchronous and no signal is wanted, so the connection runs no event-loop
// thread. Calls throw sdbus::Error on an error reply or a lost connection;
// constructing throws when there is no system bus.
class MorvSvcProxy final : private detail::OwnedConnection, public sdbus::ProxyInterfaces<MorvSvc_proxy> {
public:
    MorvSvcProxy()
        : OwnedConnection{sdbus::createSystemBusConnection()},
          ProxyInterfaces(*connection, kServiceBusName, kServiceObjectPath) {
        registerProxy();
    }
    ~MorvSvcProxy() { unregisterProxy(); }

    // Timeout of the calls that follow; zero is the bus library's default.
    void setCallTimeout(std::chrono::microseconds timeout) { connection->setMethodCallTimeout(timeout); }

    MorvSvcProxy(const MorvSvcProxy&) = delete;
    MorvSvcProxy& operator=(const MorvSvcProxy&) = delete;
};

}  // namespace com::tavolab
