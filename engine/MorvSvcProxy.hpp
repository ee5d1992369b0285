#pragma once

#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

#include "MorvSvc_proxy.h"

namespace com::tavolab {

// Asks for a proxy whose connection runs no event-loop thread (this version of
// the D-Bus binding has no such tag of its own).
struct dont_run_event_loop_thread_t {
    explicit dont_run_event_loop_thread_t() = default;
};
inline constexpr dont_run_event_loop_thread_t dont_run_event_loop_thread{};

namespace detail {
// Constructed before the proxy that uses it and destroyed after it.
struct OwnedConnection {
    std::unique_ptr<sdbus::IConnection> connection;
};
}  // namespace detail

// The engine's client of the service, generated from the interface file. Calls
// are synchronous and throw sdbus::Error on an error reply or a lost connection.
class MorvSvcProxy : private detail::OwnedConnection, public sdbus::ProxyInterfaces<MorvSvc_proxy> {
public:
    // A system-bus connection of its own whose event loop runs on its own thread.
    MorvSvcProxy(std::string destination, std::string objectPath);
    MorvSvcProxy(std::string destination, std::string objectPath, dont_run_event_loop_thread_t);
    ~MorvSvcProxy();
};

}  // namespace com::tavolab
