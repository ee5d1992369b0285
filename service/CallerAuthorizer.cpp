#include "CallerAuthorizer.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "ServiceError.hpp"

namespace com::tavolab {
namespace {

constexpr const char* kPolkitName = "org.freedesktop.PolicyKit1";
constexpr const char* kPolkitPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* kPolkitInterface = "org.freedesktop.PolicyKit1.Authority";
constexpr std::uint32_t kAllowUserInteraction = 1;
// Long enough for a person to type a password when interaction is allowed.
constexpr std::chrono::seconds kInteractiveTimeout{120};
constexpr std::chrono::seconds kPlainTimeout{25};

using Subject = sdbus::Struct<std::string, std::map<std::string, sdbus::Variant>>;
using AuthorizationResult = sdbus::Struct<bool, bool, std::map<std::string, std::string>>;

sdbus::Error cantCheck(const std::exception& cause) {
    return sdbus::Error(kAccessDeniedErrorName,
                        std::string("Can't check authorization for action ") + kManageAction + ": " + cause.what());
}

sdbus::Error notAuthorized(gid_t adminGid, const std::string& adminGroup) {
    std::string message = std::string("Not authorized for action ") + kManageAction;
    message += adminGid == static_cast<gid_t>(-1) ? "; only root needs no authorization"
                                                  : "; root and the members of group '" + adminGroup +
                                                        "' need no authorization";
    return sdbus::Error(kAccessDeniedErrorName, message);
}

}  // namespace

CallerAuthorizer::CallerAuthorizer(sdbus::IConnection& connection, gid_t adminGid, std::string adminGroup)
    : connection_(connection), adminGid_(adminGid), adminGroup_(std::move(adminGroup)) {}

CallerAuthorizer::~CallerAuthorizer() = default;

void CallerAuthorizer::checkPrivileged(const std::string& busName, const PrivilegeDecision& decided) {
    const auto known = privilegedByName_.find(busName);
    if (known != privilegedByName_.end()) {
        decided(nullptr, known->second);
        return;
    }
    std::optional<sdbus::Error> failure;
    try {
        if (!busDaemon_) {
            busDaemon_ = sdbus::createProxy(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
            busDaemon_->finishRegistration();
        }
        // A pending call belongs to the proxy: destroying the proxy drops it unanswered.
        busDaemon_->callMethodAsync("GetConnectionCredentials")
            .onInterface("org.freedesktop.DBus")
            .withArguments(busName)
            .uponReplyInvoke([this, busName, decided](const sdbus::Error* error,
                                                      const std::map<std::string, sdbus::Variant>& credentials) {
                if (error != nullptr) {
                    const sdbus::Error refusal = cantCheck(*error);
                    decided(&refusal, false);
                    return;
                }
                bool privileged = false;
                try {
                    privileged = hasAdminCredentials(credentials);
                } catch (const std::exception& e) {
                    const sdbus::Error refusal = cantCheck(e);
                    decided(&refusal, false);
                    return;
                }
                remember(busName, privileged);
                decided(nullptr, privileged);
            });
        return;
    } catch (const std::exception& e) {
        failure = cantCheck(e);
    }
    // Outside the try: what `decided` does is not a failure of the check.
    decided(&*failure, false);
}

void CallerAuthorizer::remember(const std::string& busName, bool privileged) {
    // Far more callers than a machine has at once; past it, start afresh.
    constexpr std::size_t kNamesKept = 256;
    if (privilegedByName_.size() >= kNamesKept) {
        privilegedByName_.clear();
    }
    privilegedByName_.emplace(busName, privileged);
}

bool CallerAuthorizer::hasAdminCredentials(const std::map<std::string, sdbus::Variant>& credentials) const {
    const auto uid = credentials.find("UnixUserID");
    if (uid == credentials.end()) {
        return false;
    }
    if (uid->second.get<std::uint32_t>() == 0) {
        return true;
    }
    // A daemon that records no groups leaves the decision to polkit.
    const auto groups = credentials.find("UnixGroupIDs");
    if (adminGid_ == static_cast<gid_t>(-1) || groups == credentials.end()) {
        return false;
    }
    const auto gids = groups->second.get<std::vector<std::uint32_t>>();
    return std::find(gids.begin(), gids.end(), static_cast<std::uint32_t>(adminGid_)) != gids.end();
}

void CallerAuthorizer::askPolkit(const std::string& busName, bool interactive, const Decision& decided) {
    std::optional<sdbus::Error> failure;
    try {
        askPolkitNow(busName, interactive, decided);
        return;
    } catch (const std::exception& e) {
        failure = cantCheck(e);
    }
    // Outside the try: what `decided` does is not a failure of the check.
    decided(failure);
}

void CallerAuthorizer::askPolkitNow(const std::string& busName, bool interactive, const Decision& decided) {
    if (!polkit_) {
        polkit_ = sdbus::createProxy(connection_, kPolkitName, kPolkitPath);
        polkit_->finishRegistration();
    }
    const Subject subject{std::string("system-bus-name"),
                          std::map<std::string, sdbus::Variant>{{"name", sdbus::Variant(busName)}}};
    // A pending call belongs to the proxy: destroying the proxy drops it unanswered.
    polkit_->callMethodAsync("CheckAuthorization")
        .onInterface(kPolkitInterface)
        .withTimeout(interactive ? kInteractiveTimeout : kPlainTimeout)
        .withArguments(subject, std::string(kManageAction), std::map<std::string, std::string>{},
                       interactive ? kAllowUserInteraction : 0u, std::string())
        .uponReplyInvoke([decided, refusal = notAuthorized(adminGid_, adminGroup_)](
                             const sdbus::Error* error, const AuthorizationResult& result) {
            if (error != nullptr) {
                decided(cantCheck(*error));
            } else if (!std::get<0>(result)) {
                decided(refusal);
            } else {
                decided(std::nullopt);
            }
        });
}

}  // namespace com::tavolab
