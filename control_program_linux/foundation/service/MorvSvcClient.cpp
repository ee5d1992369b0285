#include "foundation/service/MorvSvcClient.h"

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "morvsvc/MorvSvcProxy.hpp"

namespace MorvSvcClient {
namespace {

using com::tavolab::MorvSvcProxy;
// The service lets polkit wait up to 120 s for a password on interactive calls.
constexpr std::chrono::seconds kInteractiveCallTimeout{125};

std::mutex linkMutex;
// The process-wide link to the service, with a system-bus connection of its own.
std::unique_ptr<MorvSvcProxy> link;
// Once polkit has refused an interactive call (the person at the screen did
// not give the password), the later calls of this run do not ask again:
// polkit answers them at once instead of putting up one dialog after another.
bool passwordRefused = false;

// The link, made when missing; null while there is no bus.
MorvSvcProxy* serviceLink() {
    if (!link) {
        try {
            link = std::make_unique<MorvSvcProxy>();
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return link.get();
}

bool serviceIsAbsent(const std::string& errorName) {
    return errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           errorName == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

// Runs the calls of one client function, which get the interactive flag to
// send. A failure that did not come from the service itself drops the link,
// so that a bus that went away and came back, or a restarted service, is
// reached again by the next call.
template <typename Calls>
ServiceErrorText runCalls(bool interactive, Calls&& calls) {
    std::lock_guard<std::mutex> hold(linkMutex);
    MorvSvcProxy* current = serviceLink();
    if (current == nullptr) {
        return kCantConnect;
    }
    const bool ask = interactive && !passwordRefused;
    try {
        current->setCallTimeout(ask ? kInteractiveCallTimeout : std::chrono::seconds(0));
        calls(*current, ask);
        return {};
    } catch (const sdbus::Error& e) {
        const std::string name = e.getName();
        if (ask && name == com::tavolab::kAccessDeniedErrorName) {
            passwordRefused = true;
        }
        if (name != com::tavolab::kServiceErrorName) {
            link.reset();
        }
        if (serviceIsAbsent(name)) {
            return kCantConnect;
        }
        return e.what();
    } catch (const std::exception& e) {
        link.reset();
        return e.what();
    } catch (...) {
        link.reset();
        return "Unknown error";
    }
}

std::vector<std::uint8_t> toBytes(const QByteArray& data) {
    return std::vector<std::uint8_t>(data.cbegin(), data.cend());
}

}  // namespace

ServiceErrorText createDir(const std::string& path, bool interactive, int mode) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy, bool ask) {
        proxy.create_dir(path, ask);
        if (mode > 0) {
            proxy.set_permissions(path, mode, ask);
        }
    });
}

ServiceErrorText setPermissions(const std::string& path, bool interactive, int mode) {
    if (mode <= 0) {
        return {};
    }
    return runCalls(interactive, [&](MorvSvcProxy& proxy, bool ask) { proxy.set_permissions(path, mode, ask); });
}

ServiceErrorText removePath(const std::string& path, bool interactive) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy, bool ask) { proxy.remove_path(path, ask); });
}

ServiceErrorText reboot() {
    return runCalls(false, [](MorvSvcProxy& proxy, bool) {
        // The service attaches the seats first, within a bound of its own
        // that may pass the bus library's default.
        proxy.setCallTimeout(com::tavolab::kRebootAnswerBound);
        proxy.reboot();
    });
}

ServiceErrorText createFile(const std::string& path, bool interactive, int mode) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy, bool ask) {
        proxy.write_file(path, ask, {});
        if (mode > 0) {
            proxy.set_permissions(path, mode, ask);
        }
    });
}

ServiceErrorText writeFile(const std::string& path, const QByteArray& data, bool interactive) {
    return runCalls(interactive,
                    [&](MorvSvcProxy& proxy, bool ask) { proxy.write_file(path, ask, toBytes(data)); });
}

ServiceErrorText readFile(const std::string& path, QByteArray& out, bool interactive) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy, bool ask) {
        const std::vector<std::uint8_t> bytes = proxy.read_file(path, ask);
        out = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
}

bool serviceRunning() {
    try {
        auto connection = sdbus::createSystemBusConnection();
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        bus->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(std::string(com::tavolab::kServiceBusName))
            .storeResultsTo(owned);
        return owned;
    } catch (const std::exception&) {
        return false;  // no system bus: no service either
    }
}

}  // namespace MorvSvcClient
