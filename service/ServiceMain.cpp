#include "ServiceMain.hpp"

#include <sdbus-c++/sdbus-c++.h>

#include "ConfigStore.hpp"
#include "ConfinedFiles.hpp"
#include "MorvSvcServer.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"
#include "SharedSegment.hpp"
#include "TerminationWatcher.hpp"

namespace com::tavolab {
namespace {

// What sd-bus makes of EEXIST, which it returns when another connection owns the name.
constexpr const char* kNameTakenErrorName = "org.freedesktop.DBus.Error.FileExists";

}  // namespace

int runService() {
    TerminationWatcher terminationWatcher;

    openServiceLog();
    logLine(LOG_INFO, "Starting %s", "morvsvc");
    const ServiceSettings& settings = ServiceSettings::current();
    if (settings.adminGid == static_cast<gid_t>(-1)) {
        logLine(LOG_WARNING, "Admin group '%s' not found: folders, files and the segment are for root alone",
                settings.adminGroup.c_str());
    }
    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = sdbus::createSystemBusConnection();
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "System bus: %s", e.what());
        logLine(LOG_ERR, "Can't create system bus connection.Exiting");
        return 1;
    }

    logLine(LOG_INFO, "Creating Shm");
    ShmHandle shm = create_shm_objects();
    if (!shm) {
        logLine(LOG_ERR, "Can't create Shm!");
        return 1;
    }
    logLine(LOG_INFO, "Shm created OK");

    // The bus name decides which of several starts is the service. Until it
    // is ours the segment has a name of this process's own, so a second
    // instance leaves the running one's segment alone; once it is ours the
    // segment gets its name at once, so that whoever sees the service appear
    // (systemd counts the name as "started") also finds the segment.
    try {
        connection->requestName(kServiceBusName);
    } catch (const sdbus::Error& e) {
        if (e.getName() == kNameTakenErrorName) {
            logLine(LOG_ERR, "Bus name %s is taken: morvsvc runs already. Exiting", kServiceBusName);
        } else {
            logLine(LOG_ERR, "Can't own bus name %s: %s. Exiting", kServiceBusName, e.what());
        }
        destroy_shm_objects(std::move(shm));
        return 1;
    }
    if (!publish_shm_objects(*shm)) {
        logLine(LOG_ERR, "Can't create Shm!");
        destroy_shm_objects(std::move(shm));
        return 1;
    }
    // Only the owner of the name may clear them: another instance's new
    // files would be taken from under its writes.
    ConfigStore(settings.configDir).removeLeftovers();
    ConfinedFiles(settings.dataRoot, settings.adminGid).removeLeftovers();
    terminationWatcher.watch(*connection);

    std::unique_ptr<MorvSvcServer> server;
    try {
        server = std::make_unique<MorvSvcServer>(*connection, kServiceObjectPath);
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Can't create service object: %s", e.what());
        terminationWatcher.stop();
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
    // The segment goes while the name is still ours: a service started after
    // us gets the name only when the connection closes, and its new segment
    // must not be removed by us.
    destroy_shm_objects(std::move(shm));
    connection.reset();
    return status;
}

}  // namespace com::tavolab
