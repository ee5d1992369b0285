#include "CallerAuthorizer.hpp"

#include <algorithm>
#include <map>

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

}  // namespace

CallerAuthorizer::CallerAuthorizer(sdbus::IConnection& connection, gid_t adminGid)
    : connection_(connection), adminGid_(adminGid) {}

CallerAuthorizer::~CallerAuthorizer() = default;

bool CallerAuthorizer::isPrivileged(const sdbus::Message& call) const {
    if (call.getCredsUid() == 0) {
        return true;
    }
    if (adminGid_ == static_cast<gid_t>(-1)) {
        return false;
    }
    if (call.getCredsGid() == adminGid_) {
        return true;
    }
    const auto groups = call.getCredsSupplementaryGids();
    return std::find(groups.begin(), groups.end(), adminGid_) != groups.end();
}

bool CallerAuthorizer::polkitAllows(const std::string& busName, bool interactive) {
    if (!polkit_) {
        polkit_ = sdbus::createProxy(connection_, kPolkitName, kPolkitPath);
        polkit_->finishRegistration();
    }
    const Subject subject{std::string("system-bus-name"),
                          std::map<std::string, sdbus::Variant>{{"name", sdbus::Variant(busName)}}};
    AuthorizationResult result;
    polkit_->callMethod("CheckAuthorization")
        .onInterface(kPolkitInterface)
        .withTimeout(interactive ? kInteractiveTimeout : kPlainTimeout)
        .withArguments(subject, std::string(kManageAction), std::map<std::string, std::string>{},
                       interactive ? kAllowUserInteraction : 0u, std::string())
        .storeResultsTo(result);
    return std::get<0>(result);
}

void CallerAuthorizer::authorize(const sdbus::Message& call, bool interactive) {
    bool allowed = false;
    try {
        allowed = isPrivileged(call) || polkitAllows(call.getSender(), interactive);
    } catch (const std::exception& e) {
        throw sdbus::Error(kAccessDeniedErrorName,
                           std::string("Can't check authorization for action ") + kManageAction + ": " + e.what());
    }
    if (!allowed) {
        throw sdbus::Error(kAccessDeniedErrorName, std::string("Not authorized for action ") + kManageAction);
    }
}

}  // namespace com::tavolab
