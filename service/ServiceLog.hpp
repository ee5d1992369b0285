#pragma once

#include <syslog.h>

namespace com::tavolab {

// Opens syslog as "morvsvc" (LOG_PID, LOG_NDELAY, LOG_DAEMON); with
// MORVSVC_LOG_STDERR=1 every line is also written to standard error.
void openServiceLog();

// printf-style line at a syslog priority (LOG_INFO, LOG_WARNING, LOG_ERR).
void logLine(int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace com::tavolab
