#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

namespace com::tavolab {

class BusConnection;

// Turns SIGTERM and SIGINT into leaving the bus event loop, so that the
// service tears down (object, connection, segment) instead of dying.
// Construct it before any other thread exists: the signals are blocked here
// and every later thread inherits that, so only the watcher receives them.
class TerminationWatcher {
public:
    TerminationWatcher();
    ~TerminationWatcher();

    // Starts watching; a signal that came earlier is still pending and ends
    // the loop as soon as it is entered.
    void watch(BusConnection& connection);
    // Ends the watching; call it before the connection goes away.
    void stop();

    TerminationWatcher(const TerminationWatcher&) = delete;
    TerminationWatcher& operator=(const TerminationWatcher&) = delete;

private:
    sigset_t signals_{};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace com::tavolab
