/*
 * Blocks SIGTERM and SIGINT, then on a thread of its own waits for them with sigwait and asks the
 * connection to leave its event loop.
 */
#include "TerminationWatcher.hpp"

#include <pthread.h>

#include "BusConnection.hpp"

namespace com::tavolab {

TerminationWatcher::TerminationWatcher() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

TerminationWatcher::~TerminationWatcher() { stop(); }

void TerminationWatcher::stop() {
    if (thread_.joinable()) {
        // Set before the signal, so the woken thread returns instead of leaving the loop.
        stopping_ = true;
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }
}

void TerminationWatcher::watch(BusConnection& connection) {
    thread_ = std::thread([this, &connection] {
        int received = 0;
        while (sigwait(&signals_, &received) == 0) {
            if (stopping_) {
                return;
            }
            connection.leaveEventLoop();
        }
    });
}

}  // namespace com::tavolab
