// The cross-process mutex against a segment laid out here the way the
// service lays it out, and against segments that are not the service's.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <boost/interprocess/managed_shared_memory.hpp>
#include <morvsvc/SegmentFile.hpp>

#include "Harness.hpp"
#include "foundation/service/MorvSvcGlobalMutexGuard.h"

namespace {

namespace bip = boost::interprocess;
using com::tavolab::MappedSegment;
using com::tavolab::SharedGlobalMutex;
using orvel::test::ChildProcess;

const char* segmentName() { return std::getenv("MORVSVC_SHM_NAME"); }
std::string segmentFolder() { return std::getenv("MORVSVC_RUNTIME_DIR"); }
std::string segmentPath() { return segmentFolder() + "/" + segmentName(); }

// Whether another thread finds the mutex taken.
bool heldElsewhere(SharedGlobalMutex& mutex) {
    return std::async(std::launch::async, [&mutex] {
               if (!mutex.try_lock()) {
                   return true;
               }
               mutex.unlock();
               return false;
           }).get();
}

class GlobalMutexTest : public ::testing::Test {
protected:
    void SetUp() override { ::mkdir(segmentFolder().c_str(), 0755); }

    void TearDown() override {
        segment_.reset();
        ::unlink(segmentPath().c_str());
    }

    // A fresh segment under the configured name, as a (re)started service makes it.
    SharedGlobalMutex& createSegment() {
        createBareSegment();
        return *segment_->memory().construct<SharedGlobalMutex>(com::tavolab::kGlobalMutexName)();
    }

    // Laid out under a name of its own, and put in place once complete.
    void createBareSegment(const std::string& path = segmentPath()) {
        segment_.reset();
        const std::string unfinished = path + ".new";
        const int fd = ::open(unfinished.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << unfinished;
        ASSERT_EQ(::ftruncate(fd, com::tavolab::kShmSize), 0);
        segment_ = std::make_unique<MappedSegment>(bip::create_only, fd);
        ::close(fd);
        ASSERT_EQ(::rename(unfinished.c_str(), path.c_str()), 0);
    }

    static QString lock(MorvSvcGlobalMutexToken& token, int& code) { return MorvSvcGlobalMutexGuard(token, code); }

    std::unique_ptr<MappedSegment> segment_;
};

TEST_F(GlobalMutexTest, NoUsableSegmentFailsWithTheCode) {
    for (bool segmentWithoutMutex : {false, true}) {
        if (segmentWithoutMutex) {
            createBareSegment();
        }
        MorvSvcGlobalMutexToken token;
        int code = 0;
        EXPECT_EQ(lock(token, code), "MorvSvcGlobalMutex: Bad morvsvc shared memory");
        EXPECT_EQ(code, -65436);
        EXPECT_FALSE(token);
        EXPECT_FALSE(MorvSvcGlobalMutex::isValid());
    }
}

// What nobody makes where any user may make names (/dev/shm, where the
// segment once lived): a genuine-looking segment, open to all, whose mutex
// nobody holds; scribbled over when `scribble`. Lives until the returned
// process is killed.
pid_t plantAsNobody(bool scribble) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
            _exit(1);
        }
        bip::permissions everyone;
        everyone.set_unrestricted();
        bip::managed_shared_memory planted(bip::create_only, segmentName(), com::tavolab::kShmSize, nullptr, everyone);
        planted.construct<SharedGlobalMutex>(com::tavolab::kGlobalMutexName)()->lock();
        if (scribble) {
            std::memset(planted.get_address(), 0xff, planted.get_size());
        }
        (void)!::write(ready[1], "x", 1);
        for (;;) {
            pause();
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool planted = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return planted ? pid : -1;
}

// A segment that is not the service's is treated as missing, and the reason
// is logged: the lock fails at once, without waiting on a mutex that another
// user holds, and without running lock code on memory that user can write.
// The lock runs in a process of its own, which such memory could abort.
TEST_F(GlobalMutexTest, ASegmentThatIsNotTheServicesIsTreatedAsMissing) {
    struct Case {
        const char* name;
        std::function<void()> make;  // leaves a segment whose mutex this process holds
        std::string reason;          // logged; none when nothing stands where the service puts it
        std::vector<std::string> env;
    };
    pid_t planter = -1;
    SharedGlobalMutex* held = nullptr;
    const auto heldGenuineSegment = [&](const std::string& path) {
        createBareSegment(path);
        held = segment_->memory().construct<SharedGlobalMutex>(com::tavolab::kGlobalMutexName)();
        held->lock();
    };
    const std::string nobodysFolder = orvel::test::testTmp() + "/nobodys-folder";
    const std::string elsewhere = orvel::test::testTmp() + "/elsewhere";
    const std::vector<Case> cases{
        {"planted by nobody in /dev/shm", [&] { planter = plantAsNobody(false); }, "", {}},
        {"planted by nobody in /dev/shm and scribbled over", [&] { planter = plantAsNobody(true); }, "", {}},
        {"owned by nobody",
         [&] {
             heldGenuineSegment(segmentPath());
             ASSERT_EQ(::chown(segmentPath().c_str(), 65534, 65534), 0);
         },
         "not owned by root", {}},
        {"writable by every user",
         [&] {
             heldGenuineSegment(segmentPath());
             ASSERT_EQ(::chmod(segmentPath().c_str(), 0666), 0);
         },
         "writable by every user", {}},
        {"of another size",
         [&] {
             heldGenuineSegment(segmentPath());
             ASSERT_EQ(::truncate(segmentPath().c_str(), 2 * com::tavolab::kShmSize), 0);
         },
         "of a size of 2097152 bytes", {}},
        {"a link to a segment elsewhere",
         [&] {
             heldGenuineSegment(elsewhere);
             ASSERT_EQ(::symlink(elsewhere.c_str(), segmentPath().c_str()), 0);
         },
         std::strerror(ELOOP), {}},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(segmentPath().c_str(), 0600), 0); }, "not a plain file", {}},
        {"in a folder that nobody owns",
         [&] {
             ASSERT_EQ(::mkdir(nobodysFolder.c_str(), 0755), 0);
             heldGenuineSegment(nobodysFolder + "/" + segmentName());
             ASSERT_EQ(::chown(nobodysFolder.c_str(), 65534, 65534), 0);
         },
         "its folder is not root's alone", {"MORVSVC_RUNTIME_DIR=" + nobodysFolder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        ChildProcess program({DATASTORE_HELPER, "hold-mutex"}, c.env);
        EXPECT_EQ(program.wait(), 1) << program.output();
        const std::string out = program.output();
        EXPECT_NE(out.find("failed: MorvSvcGlobalMutex: Bad morvsvc shared memory"), std::string::npos) << out;
        if (!c.reason.empty()) {
            EXPECT_NE(out.find("is not the service's segment and is not used: " + c.reason), std::string::npos) << out;
        }

        if (planter > 0) {
            ::kill(planter, SIGKILL);
            ::waitpid(planter, nullptr, 0);
            planter = -1;
            bip::shared_memory_object::remove(segmentName());
        }
        if (held != nullptr) {
            held->unlock();
            held = nullptr;
        }
        segment_.reset();
        ::unlink(segmentPath().c_str());
        ::unlink(elsewhere.c_str());
    }
}

TEST_F(GlobalMutexTest, HoldsAreRecursiveAndReleasedWithTheirToken) {
    SharedGlobalMutex& mutex = createSegment();
    MorvSvcGlobalMutexToken outer;
    MorvSvcGlobalMutexToken inner;
    int code = -1;
    ASSERT_EQ(lock(outer, code), "");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(outer);
    ASSERT_EQ(lock(inner, code), "");
    EXPECT_TRUE(heldElsewhere(mutex));
    inner.reset();
    EXPECT_TRUE(heldElsewhere(mutex));
    outer.reset();
    EXPECT_FALSE(heldElsewhere(mutex));
}

TEST_F(GlobalMutexTest, AServiceRestartIsFollowedToTheNewSegment) {
    SharedGlobalMutex& first = createSegment();
    MorvSvcGlobalMutexToken token;
    int code = 0;
    ASSERT_EQ(lock(token, code), "");
    token.reset();

    // The old segment stays mapped by the test, as by a process still using it.
    auto old = std::move(segment_);
    SharedGlobalMutex& second = createSegment();
    ASSERT_EQ(lock(token, code), "");
    EXPECT_TRUE(heldElsewhere(second));
    EXPECT_FALSE(heldElsewhere(first));
}

TEST_F(GlobalMutexTest, AnotherHolderTimesOutTheLockUntilItDies) {
    createSegment();
    ChildProcess holder({DATASTORE_HELPER, "hold-mutex"});
    ASSERT_TRUE(holder.waitForOutput("locked")) << holder.output();

    MorvSvcGlobalMutexToken token;
    int code = 0;
    const QString error = lock(token, code);
    EXPECT_EQ(code, -65436);
    EXPECT_TRUE(error.contains("timed out")) << error.toStdString();
    EXPECT_FALSE(token);

    // Killed while holding it: the next locker recovers the mutex and uses it.
    holder.signal(SIGKILL);
    ASSERT_TRUE(holder.wait().has_value());
    EXPECT_EQ(lock(token, code), "");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(token);
    token.reset();
    EXPECT_EQ(lock(token, code), "");
}

}  // namespace
