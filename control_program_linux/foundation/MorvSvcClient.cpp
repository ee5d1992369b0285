#include "foundation/MorvSvcClient.h"

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "MorvSvc_proxy.h"

namespace MorvSvcClient {
namespace {

constexpr const char* kServiceName = "com.tavolab.morvsvc";
constexpr const char* kObjectPath = "/com/tavolab/morvsvc";
constexpr const char* kServiceErrorName = "com.tavolab.MorvSvc";
// The service lets polkit wait up to 120 s for a password on interactive calls.
constexpr std::chrono::seconds kInteractiveCallTimeout{125};

class MorvSvcProxy final : public sdbus::ProxyInterfaces<com::tavolab::MorvSvc_proxy> {
public:
    // Calls are synchronous and no signal is wanted, so the proxy runs no
    // event-loop thread: it only borrows the connection.
    explicit MorvSvcProxy(sdbus::IConnection& connection)
        : ProxyInterfaces(connection, kServiceName, kObjectPath) {
        registerProxy();
    }
    ~MorvSvcProxy() { unregisterProxy(); }
};

// A connection of its own to the system bus and the proxy over it (destroyed
// first, as it borrows the connection).
struct ServiceLink {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<MorvSvcProxy> proxy;
};

std::mutex linkMutex;
std::unique_ptr<ServiceLink> link;

// The process-wide link, made when missing; null while there is no bus.
ServiceLink* serviceLink() {
    if (!link) {
        try {
            auto fresh = std::make_unique<ServiceLink>();
            fresh->connection = sdbus::createSystemBusConnection();
            fresh->proxy = std::make_unique<MorvSvcProxy>(*fresh->connection);
            link = std::move(fresh);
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

// Runs the calls of one client function. A failure that did not come from the
// service itself drops the link, so that a bus that went away and came back,
// or a restarted service, is reached again by the next call.
template <typename Calls>
ServiceErrorText runCalls(bool interactive, Calls&& calls) {
    std::lock_guard<std::mutex> hold(linkMutex);
    ServiceLink* current = serviceLink();
    if (current == nullptr) {
        return kCantConnect;
    }
    try {
        // Zero is the bus library's default.
        current->connection->setMethodCallTimeout(interactive ? kInteractiveCallTimeout : std::chrono::seconds(0));
        calls(*current->proxy);
        return {};
    } catch (const sdbus::Error& e) {
        const std::string name = e.getName();
        if (name != kServiceErrorName) {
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
    return runCalls(interactive, [&](MorvSvcProxy& proxy) {
        proxy.create_dir(path, interactive);
        if (mode > 0) {
            proxy.set_permissions(path, mode, interactive);
        }
    });
}

ServiceErrorText setPermissions(const std::string& path, bool interactive, int mode) {
    if (mode <= 0) {
        return {};
    }
    return runCalls(interactive, [&](MorvSvcProxy& proxy) { proxy.set_permissions(path, mode, interactive); });
}

ServiceErrorText removePath(const std::string& path, bool interactive) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy) { proxy.remove_path(path, interactive); });
}

ServiceErrorText reboot() {
    return runCalls(false, [](MorvSvcProxy& proxy) { proxy.reboot(); });
}

ServiceErrorText createFile(const std::string& path, bool interactive, int mode) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy) {
        proxy.write_file(path, interactive, {});
        if (mode > 0) {
            proxy.set_permissions(path, mode, interactive);
        }
    });
}

ServiceErrorText writeFile(const std::string& path, const QByteArray& data, bool interactive) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy) { proxy.write_file(path, interactive, toBytes(data)); });
}

ServiceErrorText readFile(const std::string& path, QByteArray& out, bool interactive) {
    return runCalls(interactive, [&](MorvSvcProxy& proxy) {
        const std::vector<std::uint8_t> bytes = proxy.read_file(path, interactive);
        out = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
}

}  // namespace MorvSvcClient
