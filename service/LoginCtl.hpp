#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/signals2/signal.hpp>

namespace sdbus {
class IConnection;
class IProxy;
class Signal;
}

namespace com::tavolab {

// The service's one client of logind's manager interface. Its proxy has a
// bus connection and event-loop thread of its own, so the shutdown
// notification arrives there while the main thread serves method calls.
class LoginCtl {
public:
    static LoginCtl& instance();

    // Creates and subscribes the proxy once; later calls do nothing.
    void connect();
    void disconnect();

    // Drops every earlier device-to-seat assignment, then waits 100 ms so
    // that logind has settled before devices are attached again.
    void flushDevices();
    // Returns the descriptor of an inhibitor lock; the caller owns it.
    int inhibit(const std::string& what, const std::string& who, const std::string& why, const std::string& mode);
    // A refusal is logged as an error with logind's reason and swallowed,
    // so one bad device does not stop the others.
    void attachDevice(const std::string& seat, const std::string& path);
    void reboot();

    // Carries the argument of every PrepareForShutdown that logind sent, in
    // the proxy's thread. Anyone on the bus can send a signal straight to our
    // connection, past the match rule: one from any other sender is logged
    // and dropped.
    boost::signals2::signal<void(bool)> prepareForShutdown;

    LoginCtl(const LoginCtl&) = delete;
    LoginCtl& operator=(const LoginCtl&) = delete;

private:
    LoginCtl() = default;
    ~LoginCtl();

    sdbus::IProxy& proxy();
    void onShutdownSignal(sdbus::IProxy& busDaemon, sdbus::Signal& signal);
    // Whether the bus name is the one that owns logind's name right now.
    static bool ownsLogindName(sdbus::IProxy& busDaemon, const std::string& busName);

    std::mutex proxyMutex_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
    std::unique_ptr<sdbus::IProxy> busDaemon_;
    std::thread loopThread_;
};

}  // namespace com::tavolab
