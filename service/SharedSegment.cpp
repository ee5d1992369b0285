#include "SharedSegment.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <system_error>

#include <morvsvc/SharedGlobalMutex.hpp>

#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"
#include "UniqueFd.hpp"

namespace bip = boost::interprocess;

namespace com::tavolab {
namespace {

// The segment is created 0600 and only then handed to the admin group, so
// there is no moment in which a wider audience could open it.
void restrictToAdminGroup(const std::string& shmName) {
    const gid_t gid = ServiceSettings::current().adminGid;
    if (gid == static_cast<gid_t>(-1)) {
        return;
    }
    const std::string objectName = "/" + shmName;
    UniqueFd fd(shm_open(objectName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!fd.valid()) {
        throw std::system_error(errno, std::generic_category(), "shm_open " + objectName);
    }
    if (fchown(fd.get(), static_cast<uid_t>(-1), gid) != 0) {
        throw std::system_error(errno, std::generic_category(), "fchown " + objectName);
    }
    if (fchmod(fd.get(), 0660) != 0) {
        throw std::system_error(errno, std::generic_category(), "fchmod " + objectName);
    }
}

}  // namespace

ShmHandle create_shm_objects() {
    logLine(LOG_INFO, "Creating Shm");
    const std::string& name = ServiceSettings::current().shmName;
    ShmHandle handle;
    try {
        bip::shared_memory_object::remove(name.c_str());
        bip::permissions owner;
        owner.set_permissions(0600);
        handle = std::make_unique<bip::managed_shared_memory>(bip::create_only, name.c_str(), kShmSize, nullptr,
                                                              owner);
        restrictToAdminGroup(name);
        handle->construct<SharedGlobalMutex>(kGlobalMutexName)();
        return handle;
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Exception in create_shm_objects: %s", e.what());
        if (handle) {
            destroy_shm_objects(std::move(handle));
        } else {
            bip::shared_memory_object::remove(name.c_str());
        }
        return nullptr;
    }
}

void destroy_shm_objects(ShmHandle handle) {
    if (!handle) {
        return;
    }
    handle->destroy<SharedGlobalMutex>(kGlobalMutexName);
    handle.reset();
    bip::shared_memory_object::remove(ServiceSettings::current().shmName.c_str());
}

}  // namespace com::tavolab
