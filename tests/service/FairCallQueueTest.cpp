// The turns of unprivileged callers' calls.

#include <gtest/gtest.h>

#include <string>

#include "FairCallQueue.hpp"

using com::tavolab::FairCallQueue;

// One call per user and turn, in the order the users came; a user's own
// calls in the order sent; a call may queue another.
TEST(FairCallQueue, ServesUserAfterUserAndBoundsWhatWaits) {
    FairCallQueue queue;
    std::string served;
    const auto push = [&](uid_t user, char call) {
        return queue.push(user, [&served, call] { served += call; });
    };
    for (char call : {'a', 'b', 'c'}) {
        ASSERT_EQ(push(1001, call), FairCallQueue::Pushed::Queued);
    }
    ASSERT_EQ(push(1002, 'X'), FairCallQueue::Pushed::Queued);
    ASSERT_TRUE(queue.push(1003, [&] {
        served += 'Y';
        push(1003, 'Z');
    }) == FairCallQueue::Pushed::Queued);
    while (queue.runNext()) {
    }
    EXPECT_EQ(served, "aXYbZc");
    EXPECT_FALSE(queue.runNext());

    for (std::size_t i = 0; i < FairCallQueue::kCallsPerUser; ++i) {
        ASSERT_EQ(push(1001, 'a'), FairCallQueue::Pushed::Queued);
    }
    EXPECT_EQ(push(1001, 'a'), FairCallQueue::Pushed::UserFull);
    for (std::size_t i = FairCallQueue::kCallsPerUser; i < FairCallQueue::kCallsInAll; ++i) {
        ASSERT_EQ(push(static_cast<uid_t>(2000 + i), 'b'), FairCallQueue::Pushed::Queued);
    }
    EXPECT_EQ(push(3000, 'c'), FairCallQueue::Pushed::AllFull);
    // A served call makes room again.
    ASSERT_TRUE(queue.runNext());
    EXPECT_EQ(push(3000, 'c'), FairCallQueue::Pushed::Queued);
}
