#pragma once

// The processes of the service benchmarks: when the one measured serves,
// what it has used so far (from /proc), and the flooding clients' identity.

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Harness.hpp"
#include "morvsvc/WireNames.hpp"

namespace orvel::bench {

// Waits until the started morvsvc serves its name on the bus.
inline bool waitUntilServing(test::ChildProcess& service) {
    return service.waitForOutput("Enterind event loop") && test::waitForBusName(com::tavolab::kServiceBusName);
}

struct Usage {
    double cpuSeconds = 0;  // utime + stime
    unsigned long minorFaults = 0;
};

inline Usage usageOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0;
    unsigned long stime = 0;
    Usage usage;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 10) usage.minorFaults = std::stoul(field);
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    usage.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return usage;
}

// The largest resident set the process had so far, in MiB.
inline double peakMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// For a forked client: it ends with the benchmark and runs as the user,
// with the group as its primary one and, when asked, its only other one.
inline void becomeUser(uid_t uid, gid_t gid, bool inGroup) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setgroups(inGroup ? 1 : 0, &gid) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
        std::perror("dropping privileges");
        _exit(1);
    }
}

// A flooding client: nobody in no group.
inline void becomeNobody() { becomeUser(65534, 65534, false); }

// An administrator: the user daemon in the administrators' group.
inline void becomeAdministrator(gid_t adminGroup) { becomeUser(1, adminGroup, true); }

}  // namespace orvel::bench
