#include "LoginCtl.hpp"

#include <chrono>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

#include "ServiceError.hpp"
#include "ServiceLog.hpp"

namespace com::tavolab {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";

}  // namespace

LoginCtl& LoginCtl::instance() {
    static LoginCtl client;
    return client;
}

LoginCtl::~LoginCtl() { disconnect(); }

void LoginCtl::connect() { proxy(); }

sdbus::IProxy& LoginCtl::proxy() {
    // Both the main thread and the proxy's own thread can get here first.
    std::lock_guard<std::mutex> guard(proxyMutex_);
    if (proxy_) {
        return *proxy_;
    }
    logLine(LOG_INFO, "LoginCtl: Creating proxy to %s", kLogindPath);
    auto connection = sdbus::createSystemBusConnection();
    auto proxy = sdbus::createProxy(*connection, kLogindName, kLogindPath);
    if (!proxy) {
        logLine(LOG_ERR, "LoginCtl: Can't create proxy");
        throw sdbus::Error(kLoginCtlErrorName, "Can't create proxy");
    }
    auto busDaemon = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    busDaemon->finishRegistration();
    // The handler keeps its own pointer: disconnect() takes the member away
    // before the loop thread, which may still run a handler, has ended.
    proxy->registerSignalHandler(kManagerInterface, "PrepareForShutdown",
                                 [this, busDaemon = busDaemon.get()](sdbus::Signal& signal) {
                                     onShutdownSignal(*busDaemon, signal);
                                 });
    proxy->finishRegistration();
    connection_ = std::move(connection);
    proxy_ = std::move(proxy);
    busDaemon_ = std::move(busDaemon);
    // The loop runs in a thread of ours rather than the library's: when the
    // bus goes away its exception is logged here instead of ending the
    // process through std::terminate.
    loopThread_ = std::thread([connection = connection_.get()] {
        try {
            connection->enterEventLoop();
        } catch (const std::exception& e) {
            logLine(LOG_ERR, "LoginCtl: event loop has raised exception: %s", e.what());
        }
    });
    return *proxy_;
}

void LoginCtl::disconnect() {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> proxy;
    std::unique_ptr<sdbus::IProxy> busDaemon;
    std::thread loopThread;
    {
        std::lock_guard<std::mutex> guard(proxyMutex_);
        if (!proxy_) {
            return;
        }
        connection = std::move(connection_);
        proxy = std::move(proxy_);
        busDaemon = std::move(busDaemon_);
        loopThread = std::move(loopThread_);
    }
    logLine(LOG_INFO, "LoginCtl: disconnecting from %s", kLogindPath);
    proxy->unregister();
    connection->leaveEventLoop();
    if (loopThread.joinable()) {
        loopThread.join();
    }
}

void LoginCtl::onShutdownSignal(sdbus::IProxy& busDaemon, sdbus::Signal& signal) {
    const std::string sender = signal.getSender();
    if (!ownsLogindName(busDaemon, sender)) {
        logLine(LOG_WARNING, "LoginCtl: PrepareForShutdown from %s, which is not %s: ignored", sender.c_str(),
                kLogindName);
        return;
    }
    bool start = false;
    signal >> start;
    prepareForShutdown(start);
}

bool LoginCtl::ownsLogindName(sdbus::IProxy& busDaemon, const std::string& busName) {
    // Asked at every signal, not remembered: logind may have been restarted
    // under a new unique name since.
    std::string owner;
    try {
        busDaemon.callMethod("GetNameOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(std::string(kLogindName))
            .storeResultsTo(owner);
    } catch (const sdbus::Error& e) {
        logLine(LOG_WARNING, "LoginCtl: can't tell who owns %s: %s", kLogindName, e.what());
        return false;
    }
    return !busName.empty() && busName == owner;
}

void LoginCtl::flushDevices() {
    auto& logind = proxy();
    logLine(LOG_INFO, "LoginCtl: Flushing devices");
    logind.callMethod("FlushDevices").onInterface(kManagerInterface).withArguments(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int LoginCtl::inhibit(const std::string& what, const std::string& who, const std::string& why,
                      const std::string& mode) {
    auto& logind = proxy();
    sdbus::UnixFd lock;
    logind.callMethod("Inhibit").onInterface(kManagerInterface).withArguments(what, who, why, mode).storeResultsTo(lock);
    return lock.release();
}

void LoginCtl::attachDevice(const std::string& seat, const std::string& path) {
    auto& logind = proxy();
    logLine(LOG_INFO, "Attaching device '%s' to seat '%s'", path.c_str(), seat.c_str());
    try {
        logind.callMethod("AttachDevice").onInterface(kManagerInterface).withArguments(seat, path, false);
    } catch (const std::exception& e) {
        // The attachment goes on with the next device; the reason is what an
        // administrator needs to find why a seat lacks it.
        logLine(LOG_ERR, "Can't attach device '%s' to seat '%s': %s", path.c_str(), seat.c_str(), e.what());
    }
}

void LoginCtl::reboot() {
    auto& logind = proxy();
    logLine(LOG_INFO, "LoginCtl: Rebooting system");
    logind.callMethod("Reboot").onInterface(kManagerInterface).withArguments(false);
}

}  // namespace com::tavolab
