#pragma once

// What must hide the machine from the real systemd-logind before a test
// may start it: it writes "change" into every uevent file under /sys
// (FlushDevices), seat rules into /etc/udev/rules.d (AttachDevice), its
// state into /run/systemd, and opens terminals when /dev/tty0 is there.

#include <string>

namespace orvel::test {

// What the guard reads of the process it runs in.
struct CoverView {
    std::string mountInfo;          // /proc/self/mountinfo
    std::string ownMountNamespace;    // readlink /proc/self/ns/mnt
    std::string startedInNamespace;   // the same, read before the namespace was made
    std::string initMountNamespace;   // readlink /proc/1/ns/mnt where it may be read, else ""
    std::string testFolder;         // ORVEL_TEST_TMP, where the overlay's upper layer must lie
    std::string logindDropIn;       // the text of the logind.conf.d drop-in, "" when missing
    bool hasTty0 = false;           // /dev/tty0 exists
    std::string preload;            // LD_PRELOAD: a preload could show the guard a mocked world
};

// The mount namespace the process is in ("mnt:[...]").
std::string currentMountNamespace();
CoverView currentCoverView(const std::string& dropInPath, const std::string& startedInNamespace);

// The first cover missing, in words; "" when every cover is in place: a
// mount namespace of its own whose mounts propagate nowhere, an overlay
// on /etc with its upper layer in the test's folder, fresh tmpfs on /run,
// /sys, /var/lib/systemd and /dev, no /dev/tty0, and the drop-in that
// keeps logind from terminals and from acting on keys and lids.
std::string missingCover(const CoverView& view);

// The drop-in's text.
extern const char* const kLogindDropIn;

}  // namespace orvel::test
