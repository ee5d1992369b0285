// The service's shared-memory segment as the control program sees it: who
// may open it, that a stale one is replaced, and that the mutex survives a
// holder that dies, and that the service's stop trusts nothing in it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <morvsvc/SegmentFile.hpp>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;
namespace bip = boost::interprocess;
using com::tavolab::MappedSegment;
using com::tavolab::SharedGlobalMutex;

namespace {

// The test's segment file, mapped as the control program maps it.
std::unique_ptr<MappedSegment> openSegment() {
    const int fd = ::open(shmPath().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << shmPath() << ": " << std::strerror(errno);
        return nullptr;
    }
    auto segment = std::make_unique<MappedSegment>(bip::open_only, fd);
    ::close(fd);
    return segment;
}

SharedGlobalMutex* findMutex(MappedSegment& segment) {
    return segment.memory().find<SharedGlobalMutex>("global_mutex").first;
}

// Runs body in a child process and returns its wait status.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(SharedSegment, OnlyRootAndTheAdminGroupMayOpenItWhateverTheUmask) {
    // "daemon" is in every Debian base system's group file.
    const group* daemonGroup = getgrnam("daemon");
    ASSERT_NE(daemonGroup, nullptr);
    struct Case {
        std::string adminGroup;
        mode_t mode;
        gid_t gid;
    };
    const std::vector<Case> cases{{"daemon", 0660, daemonGroup->gr_gid}, {"no_such_group_here", 0600, getegid()}};
    const mode_t oldMask = umask(077);
    LogindStandin logind;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adminGroup);
        // A runtime folder that the service makes: users must reach the segment in it.
        const std::string folder = testTmp() + "/run-" + c.adminGroup;
        ServiceProcess service({"MORVSVC_ADMIN_GROUP=" + c.adminGroup, "MORVSVC_RUNTIME_DIR=" + folder});
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(st.st_uid, 0u);
        ASSERT_EQ(::stat((folder + "/" + std::getenv("MORVSVC_SHM_NAME")).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_size, 1048576);
        service.process().signal(SIGTERM);
        EXPECT_EQ(service.process().wait(), 0);
        // A missing group is said once, not at every place that needs it.
        EXPECT_EQ(countLines(service.logLines(), "Admin group '" + c.adminGroup +
                                                     "' not found: folders, files and the segment are for root alone"),
                  c.mode == 0600 ? 1u : 0u);
    }
    umask(oldMask);
}

// Whatever an earlier run left under the segment's name, or under the name
// it makes the segment under, is replaced by a fresh segment; nothing of it
// is opened (a FIFO would block) or followed.
TEST(SharedSegment, WhatAnEarlierRunLeftIsReplacedByAFreshSegment) {
    namespace fs = std::filesystem;
    const std::string path = shmPath();
    const std::string target = testTmp() + "/link-target";
    // A segment whose mutex was still held when everything died.
    const auto heldSegment = [](const std::string& at) {
        const int fd = ::open(at.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 1048576), 0);
        ASSERT_EQ(inChild([fd] {
                      MappedSegment stale(bip::create_only, fd);
                      stale.memory().construct<int>("left_over")(7);
                      stale.memory().construct<SharedGlobalMutex>("global_mutex")()->lock();
                  }),
                  0);
        ::close(fd);
    };
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases{
        {"segment with its mutex held", heldSegment},
        {"link", [&](const std::string& at) { fs::create_symlink(target, at); }},
        {"folder", [](const std::string& at) { fs::create_directories(at + "/inner"); }},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    LogindStandin logind;
    fs::create_directories(std::getenv("MORVSVC_RUNTIME_DIR"));
    for (const auto& [name, leave] : cases) {
        for (const std::string& at : {path, path + ".new"}) {
            SCOPED_TRACE(std::string(name) + " at " + at);
            std::ofstream(target) << "kept";
            leave(at);
            ServiceProcess service;
            ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

            const auto segment = openSegment();
            ASSERT_NE(segment, nullptr);
            EXPECT_EQ(segment->memory().get_size(), 1048576u);
            EXPECT_EQ(segment->memory().find<int>("left_over").first, nullptr);
            SharedGlobalMutex* mutex = findMutex(*segment);
            ASSERT_NE(mutex, nullptr);
            EXPECT_EQ(inChild([&] { _exit(mutex->try_lock() ? 0 : 1); }), 0) << "the fresh mutex must be unlocked";
            EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".new")));
            EXPECT_EQ(readWholeFile(target), "kept");
            service.process().signal(SIGTERM);
            EXPECT_EQ(service.process().wait(), 0) << service.process().output();
        }
    }
}

TEST(SharedSegment, MutexIsRecursiveAndRecoversFromAHolderKilledWithSigkill) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const auto segment = openSegment();
    ASSERT_NE(segment, nullptr);
    SharedGlobalMutex* mutex = findMutex(*segment);
    ASSERT_NE(mutex, nullptr);

    const int killed = inChild([&] {
        mutex->lock();
        mutex->lock();  // recursive: the holder may lock again
        raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(killed));

    // The next locker recovers it, also a timed one; afterwards it works as before.
    EXPECT_EQ(inChild([&] { _exit(mutex->try_lock_for(std::chrono::seconds(5)) ? 0 : 1); }), 0);
    EXPECT_EQ(inChild([&] { _exit(mutex->try_lock() ? 0 : 1); }), 0);
    mutex->lock();
    EXPECT_EQ(inChild([&] { _exit(mutex->try_lock() ? 1 : 0); }), 0) << "a held mutex must keep others out";
    EXPECT_EQ(inChild([&] {
                  const auto start = std::chrono::steady_clock::now();
                  const bool locked = mutex->try_lock_for(std::chrono::milliseconds(100));
                  _exit(!locked && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(100) ? 0 : 1);
              }),
              0)
        << "a timed lock must wait out its time and fail";
    mutex->unlock();
    EXPECT_EQ(inChild([&] {
                  mutex->lock();
                  mutex->unlock();
              }),
              0);
}

// A member of the admin group can write the segment file: whatever such a
// member wrote into it, holds in it or cut off it, the service's stop ends
// at once with its normal status and takes the name away.
TEST(SharedSegment, TheStopEndsCleanlyWhateverAnAdministratorDidToTheSegment) {
    const group* daemonGroup = getgrnam("daemon");
    ASSERT_NE(daemonGroup, nullptr);
    const gid_t members = daemonGroup->gr_gid;
    // As the user daemon in the admin group, with the file open for writing.
    const auto asMember = [members](const std::function<void(int fd, int ready)>& act, int ready) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (setgroups(1, &members) != 0 || setresgid(members, members, members) != 0 || setresuid(1, 1, 1) != 0) {
            _exit(90);
        }
        const int fd = ::open(shmPath().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            _exit(91);
        }
        act(fd, ready);
    };
    // Holds the allocator's mutex (the first thing in the segment manager,
    // as the library lays it out), the segment manager's own and the global
    // mutex; then tells the test on `ready` and stays or dies holding them.
    const auto holdAll = [](bool die) {
        return [die](int fd, int ready) {
            MappedSegment segment(bip::open_only, fd);
            static_cast<bip::interprocess_mutex*>(segment.memory().get_address())->lock();
            auto holdTheRest = [&] {
                segment.memory().find<SharedGlobalMutex>(com::tavolab::kGlobalMutexName).first->lock();
                if (die) {
                    _exit(0);
                }
                if (::write(ready, "h", 1) == 1) {
                    ::pause();
                }
            };
            segment.memory().atomic_func(holdTheRest);
        };
    };
    struct Case {
        const char* name;
        std::function<void(int fd, int ready)> act;
        bool staysHolding;
    };
    const std::vector<Case> cases{
        {"scribbled over",
         [](int fd, int) {
             const std::string junk(com::tavolab::kShmSize, '\xa5');
             _exit(::pwrite(fd, junk.data(), junk.size(), 0) == static_cast<ssize_t>(junk.size()) ? 0 : 92);
         },
         false},
        {"cut short", [](int fd, int) { _exit(::ftruncate(fd, 0) == 0 ? 0 : 92); }, false},
        {"its mutexes held", holdAll(false), true},
        {"its mutexes held by a member who died", holdAll(true), false},
    };
    LogindStandin logind;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceProcess service({"MORVSVC_ADMIN_GROUP=daemon"});
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t member = fork();
        if (member == 0) {
            ::close(ready[0]);
            asMember(c.act, ready[1]);
            _exit(93);
        }
        ::close(ready[1]);
        char held = 0;
        const bool holding = ::read(ready[0], &held, 1) == 1;
        ::close(ready[0]);
        if (c.staysHolding) {
            ASSERT_TRUE(holding);
        } else {
            int status = 0;
            ASSERT_EQ(waitpid(member, &status, 0), member);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        service.process().signal(SIGTERM);
        EXPECT_EQ(service.process().wait(60s), 0) << service.process().output();
        EXPECT_FALSE(shmExists());
        if (c.staysHolding) {
            kill(member, SIGKILL);
            waitpid(member, nullptr, 0);
        }
    }
}
