// The turns of unprivileged callers' calls.

#include <gtest/gtest.h>

#include <string>

#include "FairCallQueue.hpp"

using com::tavolab::FairCallQueue;

// One call per caller and turn, in the order the callers came; a caller's
// own calls in the order sent; a call may queue another.
TEST(FairCallQueue, ServesCallerAfterCallerAndBoundsWhatWaits) {
    FairCallQueue queue;
    std::string served;
    const auto push = [&](const std::string& caller, char call) {
        return queue.push(caller, [&served, call] { served += call; });
    };
    for (char call : {'a', 'b', 'c'}) {
        ASSERT_EQ(push(":1.1", call), FairCallQueue::Pushed::Queued);
    }
    ASSERT_EQ(push(":1.2", 'X'), FairCallQueue::Pushed::Queued);
    ASSERT_TRUE(queue.push(":1.3", [&] {
        served += 'Y';
        push(":1.3", 'Z');
    }) == FairCallQueue::Pushed::Queued);
    while (queue.runNext()) {
    }
    EXPECT_EQ(served, "aXYbZc");
    EXPECT_FALSE(queue.runNext());

    for (std::size_t i = 0; i < FairCallQueue::kCallsPerCaller; ++i) {
        ASSERT_EQ(push(":1.1", 'a'), FairCallQueue::Pushed::Queued);
    }
    EXPECT_EQ(push(":1.1", 'a'), FairCallQueue::Pushed::CallerFull);
    for (std::size_t i = FairCallQueue::kCallsPerCaller; i < FairCallQueue::kCallsInAll; ++i) {
        ASSERT_EQ(push(":1." + std::to_string(100 + i), 'b'), FairCallQueue::Pushed::Queued);
    }
    EXPECT_EQ(push(":1.999", 'c'), FairCallQueue::Pushed::AllFull);
    // A served call makes room again.
    ASSERT_TRUE(queue.runNext());
    EXPECT_EQ(push(":1.999", 'c'), FairCallQueue::Pushed::Queued);
}
