// The service's shared-memory segment as the control program sees it: who
// may open it, that a stale one is replaced, and that the mutex survives a
// holder that dies.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <boost/interprocess/managed_shared_memory.hpp>
#include <morvsvc/SharedGlobalMutex.hpp>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;
namespace bip = boost::interprocess;
using com::tavolab::SharedGlobalMutex;

namespace {

const char* shmName() { return std::getenv("MORVSVC_SHM_NAME"); }

SharedGlobalMutex* findMutex(bip::managed_shared_memory& segment) {
    return segment.find<SharedGlobalMutex>("global_mutex").first;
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
        ServiceProcess service({"MORVSVC_ADMIN_GROUP=" + c.adminGroup});
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        struct stat st {};
        ASSERT_EQ(::stat(shmPath().c_str(), &st), 0);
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

TEST(SharedSegment, StaleSegmentIsReplacedByAFreshOne) {
    // An earlier run whose mutex was still held when everything died.
    ASSERT_EQ(inChild([] {
                  bip::managed_shared_memory stale(bip::create_only, shmName(), 65536);
                  stale.construct<int>("left_over")(7);
                  stale.construct<SharedGlobalMutex>("global_mutex")()->lock();
              }),
              0);
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    bip::managed_shared_memory segment(bip::open_only, shmName());
    EXPECT_EQ(segment.get_size(), 1048576u);
    EXPECT_EQ(segment.find<int>("left_over").first, nullptr);
    SharedGlobalMutex* mutex = findMutex(segment);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(inChild([&] { _exit(mutex->try_lock() ? 0 : 1); }), 0) << "the fresh mutex must be unlocked";
}

TEST(SharedSegment, MutexIsRecursiveAndRecoversFromAHolderKilledWithSigkill) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    bip::managed_shared_memory segment(bip::open_only, shmName());
    SharedGlobalMutex* mutex = findMutex(segment);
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
