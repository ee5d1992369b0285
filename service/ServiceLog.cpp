/*
 * Opens syslog for the daemon and writes printf-style lines to it; standard error is added only
 * when the settings' logToStderr is set.
 */
#include "ServiceLog.hpp"

#include <cstdarg>

#include "ServiceSettings.hpp"

namespace com::tavolab {

void openServiceLog() {
    int options = LOG_PID | LOG_NDELAY;
    if (ServiceSettings::current().logToStderr) {
        options |= LOG_PERROR;
    }
    openlog("morvsvc", options, LOG_DAEMON);
}

void logLine(int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

}  // namespace com::tavolab
