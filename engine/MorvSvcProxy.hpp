#pragma once

#include <memory>
#include <sdbus-c++/IConnection.h>
#include <sdbus-c++/IProxy.h>
#include <string>

namespace com::tavolab {

// Asks for a proxy whose connection runs no event-loop thread (this version of
// the D-Bus binding has no such tag of its own).
struct dont_run_event_loop_thread_t {
    explicit dont_run_event_loop_thread_t() = default;
};
inline constexpr dont_run_event_loop_thread_t dont_run_event_loop_thread{};

// The engine's client of the service's configuration methods. Calls are
// synchronous and throw sdbus::Error on an error reply or a lost connection.
class MorvSvcProxy {
public:
    static constexpr const char* kInterface = "com.tavolab.MorvSvc";

    // A system-bus connection of its own whose event loop runs on its own thread.
    MorvSvcProxy(std::string destination, std::string objectPath);
    MorvSvcProxy(std::string destination, std::string objectPath, dont_run_event_loop_thread_t);
    ~MorvSvcProxy();

    MorvSvcProxy(const MorvSvcProxy&) = delete;
    MorvSvcProxy& operator=(const MorvSvcProxy&) = delete;

    std::string read_config();
    void save_config(const std::string& settings);
    void reboot();

private:
    std::unique_ptr<sdbus::IConnection> connection_;  // only without the loop thread
    std::unique_ptr<sdbus::IProxy> owned_;
    sdbus::IProxy& proxy_;
};

}  // namespace com::tavolab
