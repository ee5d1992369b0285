// The guard that keeps the real logind from starting anywhere its writes
// could reach the machine: judged on mount tables, and at work in the
// namespace real_logind makes with one cover left out.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "Harness.hpp"
#include "LogindCovers.hpp"

using namespace orvel::test;

namespace {

// The folder the covered view claims as the test's own. The overlay's upper and work layers must
// lie below it, and one case renames it to the same name plus "x" to check that a mere prefix of
// the name does not count as inside.
const std::string kFolder = "/tmp/orvb.abc123";

// Builds one line in the kernel's mountinfo layout: mount id, parent 1, device 0:id, root, point,
// options, any optional fields, "-", fstype, source (the type again) and superblock options. For
// example, mountLine(40, "/media", "tmpfs", "rw", "shared:1") gives "40 1 0:40 / /media
// rw,relatime shared:1 - tmpfs tmpfs rw".
std::string mountLine(int id, const std::string& point, const std::string& type, const std::string& super,
                      const std::string& optional = "") {
    return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + point + " rw,relatime " + optional +
           (optional.empty() ? "" : " ") + "- " + type + " " + type + " " + super + "\n";
}

// Every cover in place, as real_logind makes them.
CoverView coveredView() {
    CoverView view;
    // /sys and /dev appear twice: first the machine's sysfs and devtmpfs, then a tmpfs with a
    // higher id on top. The cases rename only the upper tmpfs line, so the guard must judge the
    // last mount on a point, not the first.
    view.mountInfo = mountLine(20, "/", "ext4", "rw") + mountLine(21, "/sys", "sysfs", "rw") +
                     mountLine(22, "/dev", "devtmpfs", "rw,mode=755") +
                     mountLine(30, "/etc", "overlay",
                               "rw,lowerdir=/etc,upperdir=" + kFolder + "/real-logind-0/etc-upper,workdir=" + kFolder +
                                   "/real-logind-0/etc-work") +
                     mountLine(31, "/run", "tmpfs", "rw,mode=755") + mountLine(32, "/sys", "tmpfs", "rw,mode=755") +
                     mountLine(33, "/var/lib/systemd", "tmpfs", "rw,mode=755") +
                     mountLine(34, "/dev", "tmpfs", "rw,mode=755");
    // The namespace must differ from the one the test started in. An empty PID 1 namespace passes,
    // as the first check shows, while an empty own namespace is refused.
    view.ownMountNamespace = "mnt:[4026532173]";
    view.startedInNamespace = "mnt:[4026531840]";
    view.initMountNamespace = "";
    view.testFolder = kFolder;
    view.logindDropIn = kLogindDropIn;
    return view;
}

// Replaces only the first match. The expectation names a pattern that matched nothing, which would
// otherwise leave the view fully covered and fail with a less telling message.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

}  // namespace

TEST(LogindCovers, TheGuardNamesEachMissingCover) {
    // An empty answer means nothing is missing, so every case below must turn it non-empty.
    EXPECT_EQ(missingCover(coveredView()), "");
    struct Case {
        const char* name;
        std::function<void(CoverView&)> uncover;
        const char* reason;  // a part of the refusal
    };
    const std::vector<Case> cases{
        {"the test's own namespace", [](CoverView& v) { v.ownMountNamespace = v.startedInNamespace; },
         "no private mount namespace"},
        {"PID 1's namespace", [](CoverView& v) { v.initMountNamespace = v.ownMountNamespace; },
         "no private mount namespace"},
        {"a namespace that cannot be read", [](CoverView& v) { v.ownMountNamespace = ""; }, "no private mount namespace"},
        {"no overlay on /etc", [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "30 1 0:30 / /etc", "30 1 0:30 / /etcx"); },
         "/etc is not an overlay"},
        {"an overlay whose upper layer lies elsewhere",
         [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "upperdir=" + kFolder, "upperdir=/var/tmp"); },
         "/etc is not an overlay"},
        {"an /etc below the folder's name but outside it",
         [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "upperdir=" + kFolder + "/", "upperdir=" + kFolder + "x/"); },
         "/etc is not an overlay"},
        {"the machine's /run", [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "31 1 0:31 / /run", "31 1 0:31 / /runx"); },
         "/run is not a fresh tmpfs"},
        {"the machine's /sys",
         [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "32 1 0:32 / /sys", "32 1 0:32 / /sysx"); },
         "/sys is not a fresh tmpfs"},
        {"the machine's /var/lib/systemd",
         [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "/var/lib/systemd", "/var/lib/systemdx"); },
         "/var/lib/systemd is not a fresh tmpfs"},
        {"the machine's /dev",
         [](CoverView& v) { v.mountInfo = replaced(v.mountInfo, "34 1 0:34 / /dev", "34 1 0:34 / /devx"); },
         "/dev is not a fresh tmpfs"},
        {"a shared mount", [](CoverView& v) { v.mountInfo += mountLine(40, "/media", "tmpfs", "rw", "shared:1"); },
         "is shared"},
        {"a terminal", [](CoverView& v) { v.hasTty0 = true; }, "/dev/tty0"},
        {"no drop-in", [](CoverView& v) { v.logindDropIn = ""; }, "drop-in"},
        {"a drop-in that lets it take terminals",
         [](CoverView& v) { v.logindDropIn = replaced(v.logindDropIn, "NAutoVTs=0", "NAutoVTs=6"); }, "drop-in"},
        {"no test folder", [](CoverView& v) { v.testFolder = ""; }, "no test folder"},
        {"a preload", [](CoverView& v) { v.preload = "libumockdev-preload.so.0"; }, "LD_PRELOAD"},
    };
    // Each case starts from a fresh covered view, so exactly one cover is missing. The second
    // missingCover call only feeds the failure message.
    for (const auto& c : cases) {
        CoverView view = coveredView();
        c.uncover(view);
        EXPECT_NE(missingCover(view).find(c.reason), std::string::npos)
            << c.name << ": " << missingCover(view);
    }
}

// real_logind with one cover left out, run where the machine is itself
// covered by throw-away layers (a namespace of the test's own with overlays
// on /etc, /run and /var/lib/systemd, their upper layers in the test's
// folder): the guard refuses, logind never runs, and nothing reaches those
// layers. The runner's test folder lies beside them, so the guard does not
// take the throw-away /etc for its own cover.
TEST(LogindCovers, ACoverLeftOutStartsNothingAndWritesNothingOutsideTheTestsFolder) {
    namespace fs = std::filesystem;
    // The umockdev bed handed to real_logind as the machine it runs against.
    const std::string bed = std::string(ORVEL_FIXTURES_DIR) + "/sample-pc.umockdev";
    const std::string machine = testTmp() + "/machine";
    const std::string runnerTmp = testTmp() + "/runner";
    // Must list the same paths as the script's loop, or the check below looks for layers the
    // script never made.
    const char* const layered[] = {"/etc", "/run", "/var/lib/systemd"};
    // Takes the layers folder as $1. For each path it names a layer by dropping the leading slash
    // and turning slashes into dashes, so /var/lib/systemd becomes $top/var-lib-systemd-upper and
    // -work. It overlays the path and then execs the remaining arguments; set -e stops before the
    // exec if a mount fails.
    const std::string overlays =
        "set -e; top=$1; shift; for p in /etc /run /var/lib/systemd; do l=$top/$(echo ${p#/} | tr / -); "
        "mkdir -p $l-upper $l-work; mount -t overlay overlay -o lowerdir=$p,upperdir=$l-upper,workdir=$l-work $p; "
        "done; exec \"$@\"";
    // Empties LD_PRELOAD and UMOCKDEV_DIR and points the temporary and home folders into
    // runnerTmp. Anything the runner writes then lands in its own folder, outside the overlaid
    // paths.
    std::vector<std::string> env{"LD_PRELOAD=", "UMOCKDEV_DIR=", "ORVEL_TEST_TMP=" + runnerTmp,
                                 "TMPDIR=" + runnerTmp + "/tmp"};
    for (const char* home : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(home) + "=" + runnerTmp + "/home");
    auto connection = sdbus::createSystemBusConnection();
    int run = 0;
    // Each iteration gets fresh layers and a fresh runner folder, numbered by run, so one run's
    // writes cannot show up in the next.
    for (const char* point : {"/etc", "/run", "/sys", "/var/lib/systemd", "/dev"}) {
        SCOPED_TRACE(point);
        const std::string layers = machine + "-" + std::to_string(run);
        const std::string folder = runnerTmp + "/real-logind-" + std::to_string(run++);
        // A private mount namespace keeps the script's overlays from propagating to the machine.
        // "sh" fills $0, so the layers folder becomes $1.
        ChildProcess runner({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", overlays, "sh",
                             layers, harnessProgram("real_logind"), folder, bed, "--leave-out", point},
                            env);
        ASSERT_TRUE(waitForBusName("com.tavolab.test.RealLogind", 60s)) << runner.output();
        try {
            // Start is meant to be refused. The two-minute timeout only bounds a logind that does
            // start.
            sdbus::createProxy(*connection, "com.tavolab.test.RealLogind", "/com/tavolab/test/RealLogind")
                ->callMethod("Start")
                .onInterface("com.tavolab.test.RealLogind")
                .withTimeout(std::chrono::minutes(2));
            // Reached only when Start answered without an error.
            ADD_FAILURE() << "logind started";
        } catch (const sdbus::Error& e) {
            EXPECT_EQ(e.getName(), "com.tavolab.test.RealLogind.Refused");
            // The refusal must name the cover that was left out.
            EXPECT_NE(e.getMessage().find(point), std::string::npos) << e.getMessage();
        }
        EXPECT_FALSE(busNameHasOwner("org.freedesktop.login1"));
        // The runner must exit with status 0 on SIGTERM after a refusal.
        runner.signal(SIGTERM);
        EXPECT_EQ(runner.wait(60s), 0) << runner.output();
        for (const char* covered : layered) {
            // Rebuilds the script's layer name: covered + 1 skips the leading slash, for example
            // "var/lib/systemd" becomes "var-lib-systemd".
            std::string layer = covered + 1;
            std::replace(layer.begin(), layer.end(), '/', '-');
            const std::string upper = layers + "/" + layer + "-upper";
            // An assertion, because iterating over a missing folder would throw instead of failing
            // the test.
            ASSERT_TRUE(fs::is_directory(upper)) << upper << "\n" << runner.output();
            std::vector<std::string> written;
            // Any entry in an upper layer is a write that went through the overlay to that path.
            for (const auto& entry : fs::recursive_directory_iterator(upper))
                written.push_back(entry.path().string());
            EXPECT_EQ(written, std::vector<std::string>()) << "written into " << covered;
        }
        // The throw-away /etc was seen as none of the runner's covers.
        EXPECT_NE(runner.output().find("writing nothing"), std::string::npos) << runner.output();
    }
}
