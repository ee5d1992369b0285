#pragma once

#include <sys/types.h>

#include <string>

namespace com::tavolab {

// Where the service keeps and finds things. Read once from the environment
// so that tests and the demo can run without touching a real install; every
// default is the real value.
struct ServiceSettings {
    std::string configDir;   // MORVSVC_CONFIG_DIR
    std::string dataRoot;    // MORVSVC_DATA_ROOT
    std::string shmName;     // MORVSVC_SHM_NAME
    std::string adminGroup;  // MORVSVC_ADMIN_GROUP
    bool logToStderr;        // MORVSVC_LOG_STDERR=1

    static ServiceSettings fromEnvironment();
    // The process-wide settings, read at first use.
    static const ServiceSettings& current();

    // The admin group's id, or -1 when no such group exists.
    gid_t adminGroupId() const;

};

}  // namespace com::tavolab
