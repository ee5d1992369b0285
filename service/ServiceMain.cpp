#include "ServiceMain.hpp"

#include <sdbus-c++/sdbus-c++.h>

#include "MorvSvcServer.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"
#include "SharedSegment.hpp"
#include "TerminationWatcher.hpp"

namespace com::tavolab {

int runService() {
    TerminationWatcher terminationWatcher;

    openServiceLog();
    logLine(LOG_INFO, "Starting %s", "morvsvc");
    const ServiceSettings& settings = ServiceSettings::current();
    if (settings.adminGid == static_cast<gid_t>(-1)) {
        logLine(LOG_WARNING, "Admin group '%s' not found: folders, files and the segment are for root alone",
                settings.adminGroup.c_str());
    }
    logLine(LOG_INFO, "Creating Shm");
    ShmHandle shm = create_shm_objects();
    if (!shm) {
        logLine(LOG_ERR, "Can't create Shm!");
        return 1;
    }
    logLine(LOG_INFO, "Shm created OK");

    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = sdbus::createSystemBusConnection(kServiceBusName);
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "System bus: %s", e.what());
    }
    if (!connection) {
        logLine(LOG_ERR, "Can't create system bus connection.Exiting");
        destroy_shm_objects(std::move(shm));
        return 1;
    }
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

    server.reset();
    terminationWatcher.stop();
    connection.reset();
    destroy_shm_objects(std::move(shm));
    return status;
}

}  // namespace com::tavolab
