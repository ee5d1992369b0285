/*
 * Collects what the process can see of its own mount setup into a CoverView and judges it with
 * missingCover, which returns the first missing cover as a sentence, or an empty string when none
 * is missing. currentCoverView does all the reading: mountinfo, the namespace links of this
 * process and PID 1, the test folder variable, the drop-in file, /dev/tty0 and LD_PRELOAD.
 * missingCover only looks at the view it is given, so any view can be judged. Its checks run in a
 * fixed order: preload, namespace, test folder, shared mounts, the /etc overlay, the tmpfs mount
 * points, tty0, and then the drop-in text.
 */
#include "LogindCovers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace orvel::test {

// missingCover compares the drop-in file with this text byte for byte, so the file must hold
// exactly these lines, including the final newline.
const char* const kLogindDropIn =
    "[Login]\n"
    "NAutoVTs=0\n"
    "ReserveVT=0\n"
    "HandlePowerKey=ignore\n"
    "HandleSuspendKey=ignore\n"
    "HandleHibernateKey=ignore\n"
    "HandleRebootKey=ignore\n"
    "HandleLidSwitch=ignore\n"
    "HandleLidSwitchExternalPower=ignore\n"
    "HandleLidSwitchDocked=ignore\n";

namespace {

// A missing or unreadable file yields an empty string, which missingCover then reports as a
// missing drop-in, or as a mountinfo with no mounts.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// readlink does not add a terminating NUL, so the string is built from the returned length; a
// failure gives "", which makes the namespace check fail.
std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

struct Mount {
    std::string fsType;
    std::string superOptions;
    bool shared = false;
};

// The mount that is seen at each mount point: the last one listed there.
std::map<std::string, Mount> visibleMounts(const std::string& mountInfo) {
    // mountinfo lists mounts in the order they were made, so a later line for the same mount point
    // replaces the earlier entry and the topmost mount wins.
    std::map<std::string, Mount> mounts;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string field;
        while (fields >> field) parts.push_back(field);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        if (parts.size() < 7) {
            continue;
        }
        Mount mount;
        // The optional fields start at index 6 and run up to the "-" separator; a "shared:N" tag
        // among them means the mount belongs to a peer group that propagates.
        std::size_t i = 6;
        for (; i < parts.size() && parts[i] != "-"; ++i) {
            if (parts[i].rfind("shared:", 0) == 0) {
                mount.shared = true;
            }
        }
        // A line with no "-", or with nothing after it, has no filesystem type and is skipped.
        if (i + 1 >= parts.size()) {
            continue;
        }
        mount.fsType = parts[i + 1];
        // After "-" come the type, the source and then the super options; for example, in "-
        // overlay overlay rw,upperdir=/t/u" the options are at i + 3.
        mount.superOptions = i + 3 < parts.size() ? parts[i + 3] : "";
        mounts[parts[4]] = mount;
    }
    return mounts;
}

}  // namespace

std::string currentMountNamespace() { return linkTarget("/proc/self/ns/mnt"); }

CoverView currentCoverView(const std::string& dropInPath, const std::string& startedInNamespace) {
    CoverView view;
    view.mountInfo = readFile("/proc/self/mountinfo");
    view.ownMountNamespace = currentMountNamespace();
    view.startedInNamespace = startedInNamespace;
    view.initMountNamespace = linkTarget("/proc/1/ns/mnt");
    const char* folder = std::getenv("ORVEL_TEST_TMP");
    view.testFolder = folder ? folder : "";
    view.logindDropIn = readFile(dropInPath);
    struct stat st {};
    // lstat does not follow links, so even a dangling /dev/tty0 symlink counts as present.
    view.hasTty0 = lstat("/dev/tty0", &st) == 0;
    const char* preload = std::getenv("LD_PRELOAD");
    view.preload = preload ? preload : "";
    return view;
}

std::string missingCover(const CoverView& view) {
    if (!view.preload.empty()) {
        return "LD_PRELOAD is set (" + view.preload + "): what the guard reads could be mocked";
    }
    // PID 1's may be hidden (a container); the one the test started in never is.
    if (view.ownMountNamespace.empty() || view.startedInNamespace.empty() ||
        view.ownMountNamespace == view.startedInNamespace || view.ownMountNamespace == view.initMountNamespace) {
        return "no private mount namespace: logind would change the machine's own /etc, /run and /sys";
    }
    // A size below 2 rejects both "" and "/"; any "/.." is refused so the folder cannot climb out
    // of itself.
    if (view.testFolder.size() < 2 || view.testFolder[0] != '/' || view.testFolder.find("/..") != std::string::npos) {
        return "no test folder (ORVEL_TEST_TMP) for the overlay's upper layer";
    }
    const auto mounts = visibleMounts(view.mountInfo);
    // Every visible mount is checked, not only the covered ones, so one shared mount anywhere
    // fails the whole view.
    for (const auto& [point, mount] : mounts) {
        if (mount.shared) {
            return "the mount on " + point + " is shared: what is mounted below it would reach the machine";
        }
    }
    const auto etc = mounts.find("/etc");
    if (etc == mounts.end() || etc->second.fsType != "overlay" ||
        etc->second.superOptions.find("upperdir=" + view.testFolder + "/") == std::string::npos) {
        return "/etc is not an overlay whose upper layer lies in the test's folder: logind would write "
               "/etc/udev/rules.d";
    }
    // /dev must be a tmpfs as well, which is what lets the tty0 check below mean anything.
    for (const char* point : {"/run", "/sys", "/var/lib/systemd", "/dev"}) {
        const auto found = mounts.find(point);
        if (found == mounts.end() || found->second.fsType != "tmpfs") {
            return std::string(point) + " is not a fresh tmpfs";
        }
    }
    if (view.hasTty0) {
        return "/dev/tty0 exists: logind would open terminals";
    }
    if (view.logindDropIn != kLogindDropIn) {
        return "the logind.conf.d drop-in that keeps logind from terminals, keys and lids is missing";
    }
    return {};
}

}  // namespace orvel::test
