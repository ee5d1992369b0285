// The cross-process mutex against a segment laid out here the way the
// service lays it out.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include <boost/interprocess/managed_shared_memory.hpp>
#include <morvsvc/SharedGlobalMutex.hpp>

#include "Harness.hpp"
#include "foundation/service/MorvSvcGlobalMutexGuard.h"

namespace {

namespace bip = boost::interprocess;
using com::tavolab::SharedGlobalMutex;
using orvel::test::ChildProcess;

const char* segmentName() { return std::getenv("MORVSVC_SHM_NAME"); }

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
    void TearDown() override {
        segment_.reset();
        bip::shared_memory_object::remove(segmentName());
    }

    // A fresh segment under the configured name, as a (re)started service makes it.
    SharedGlobalMutex& createSegment() {
        createBareSegment();
        return *segment_->construct<SharedGlobalMutex>(com::tavolab::kGlobalMutexName)();
    }

    void createBareSegment() {
        segment_.reset();
        bip::shared_memory_object::remove(segmentName());
        segment_ = std::make_unique<bip::managed_shared_memory>(bip::create_only, segmentName(), 65536);
    }

    static QString lock(MorvSvcGlobalMutexToken& token, int& code) { return MorvSvcGlobalMutexGuard(token, code); }

    std::unique_ptr<bip::managed_shared_memory> segment_;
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
    bip::shared_memory_object::remove(segmentName());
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
