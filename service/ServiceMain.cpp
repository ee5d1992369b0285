#include "ServiceMain.hpp"

#include <malloc.h>

#include "BusConnection.hpp"
#include "ConfigStore.hpp"
#include "ConfinedFiles.hpp"
#include "InstanceLock.hpp"
#include "MorvSvcServer.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"
#include "SharedSegment.hpp"
#include "TerminationWatcher.hpp"

namespace com::tavolab {
namespace {

// Each call is read into one buffer of its size, up to the bus's 32 MiB.
// Left to malloc's own thresholds, a large buffer is mapped for its message
// and unmapped after it, and the next message pays the page faults again: a
// flood of refused calls then costs the service more than it costs the bus
// to carry it. Served from the heap and not handed back at once, the memory
// of one message is ready for the next.
void keepLargeBuffersInTheHeap() {
    constexpr int kLargestMessage = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestMessage);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestMessage);
}

}  // namespace

int runService() {
    keepLargeBuffersInTheHeap();
    TerminationWatcher terminationWatcher;

    openServiceLog();
    logLine(LOG_INFO, "Starting %s", "morvsvc");
    const ServiceSettings& settings = ServiceSettings::current();
    if (settings.adminGid == static_cast<gid_t>(-1)) {
        logLine(LOG_WARNING, "Admin group '%s' not found: folders, files and the segment are for root alone",
                settings.adminGroup.c_str());
    }
    // Before anything is created or cleared: a second start must leave the
    // running service's segment and files alone. The lock, not the bus name,
    // decides, so that the segment is there before the name, which systemd
    // and the clients take as the sign that the service has started.
    InstanceLock instanceLock;
    switch (instanceLock.take(settings.runtimeDir)) {
        case InstanceLock::Outcome::Taken:
            break;
        case InstanceLock::Outcome::HeldByAnother:
            logLine(LOG_ERR, "morvsvc runs already (%s is locked). Exiting", instanceLock.path().c_str());
            return 1;
        case InstanceLock::Outcome::Failed:
            logLine(LOG_ERR, "Can't lock %s. Exiting", instanceLock.error().c_str());
            return 1;
    }

    logLine(LOG_INFO, "Creating Shm");
    ShmHandle shm = create_shm_objects();
    if (!shm) {
        logLine(LOG_ERR, "Can't create Shm!");
        return 1;
    }
    logLine(LOG_INFO, "Shm created OK");

    std::unique_ptr<BusConnection> connection;
    try {
        connection = std::make_unique<BusConnection>(BusConnection::Descriptors::Refused);
        if (connection->requestName(kServiceBusName) == BusConnection::NameRequest::TakenByAnother) {
            logLine(LOG_ERR, "Bus name %s is taken. Exiting", kServiceBusName);
            connection.reset();
        }
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "System bus: %s", e.what());
        logLine(LOG_ERR, "Can't create system bus connection.Exiting");
        connection.reset();
    }
    if (!connection) {
        destroy_shm_objects(std::move(shm));
        return 1;
    }
    ConfigStore store(settings.configDir);
    store.removeLeftovers();
    // Stored by an earlier release: nothing logs on with a password now,
    // and the file is not to keep one in clear text until the next save.
    try {
        if (store.dropStoredPasswords()) {
            logLine(LOG_INFO, "Workplace passwords removed from the stored settings");
        }
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Workplace passwords not removed from the stored settings: %s", e.what());
    }
    ConfinedFiles(settings.dataRoot, settings.adminGid).removeLeftovers();
    terminationWatcher.watch(*connection);

    std::unique_ptr<MorvSvcServer> server;
    try {
        server = std::make_unique<MorvSvcServer>(*connection, kServiceObjectPath);
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Can't create service object: %s", e.what());
        terminationWatcher.stop();
        connection.reset();
        destroy_shm_objects(std::move(shm));
        return 1;
    }

    int status = 0;
    try {
        logLine(LOG_INFO, "Enterind event loop");
        connection->enterEventLoop();
        logLine(LOG_INFO, "Out of event loop");
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Event loop has raised exception: %s", e.what());
        status = 2;
    }
    if (server->lostLogind()) {
        status = 2;
    }

    server.reset();
    terminationWatcher.stop();
    connection.reset();
    destroy_shm_objects(std::move(shm));
    return status;
}

}  // namespace com::tavolab
