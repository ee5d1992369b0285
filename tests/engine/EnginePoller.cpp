/*
 * Implements EnginePoller, which drives QueryDeviceListUpdates and checks each result. Every poll
 * snapshots the global list through Next after the call and walks the added and removed batches
 * through NextInBatch. It records added records in live_ with a copy of their path, and it frees
 * removed ones only after all checks are done. pollUntil and pollUntilQuiet repeat poll with 5 ms
 * pauses. sawAdded and sawRemoved search the collected polls, the latter by the stored path
 * because those records are already freed.
 */
#include "EnginePoller.hpp"

#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "OqvExports.hpp"

namespace {

// A bound on any walk: past this many distinct records the chain is treated as cyclic.
constexpr std::size_t kManyRecords = 100000;   // more means the chain has a cycle

// Walks the device list through Next; stops with a failure on a repeated record or on passing the
// bound.
std::set<const ORVEL_DEVICE*> listedRecords() {
    std::set<const ORVEL_DEVICE*> records;
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        if (!records.insert(d).second || records.size() > kManyRecords) {
            ADD_FAILURE() << "the device list has a cycle";
            break;
        }
    }
    return records;
}

}  // namespace

const ORVEL_DEVICE* EnginePoller::listed(const std::string& path) {
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        if (d->Path && path == d->Path) {
            return d;
        }
    }
    return nullptr;
}

std::size_t EnginePoller::listSize() { return listedRecords().size(); }

EnginePoller::Poll EnginePoller::poll() {
    // Both outputs are seeded non-null, so an output the call leaves unwritten is not mistaken for
    // an empty batch.
    ORVEL_DEVICE* added = reinterpret_cast<ORVEL_DEVICE*>(0x1);
    ORVEL_DEVICE* removed = reinterpret_cast<ORVEL_DEVICE*>(0x1);
    Poll result;
    result.changed = QueryDeviceListUpdates(&added, &removed);
    // The return value must be true exactly when at least one batch is non-empty.
    EXPECT_EQ(result.changed, added || removed);

    // The snapshot is taken after the call, so added records must already be on the list and
    // removed ones already off it.
    const std::set<const ORVEL_DEVICE*> onList = listedRecords();
    std::set<const ORVEL_DEVICE*> seen;
    // seen is shared with the removed loop below, so a record that appears in both batches is
    // caught there.
    for (const ORVEL_DEVICE* d = added; d; d = d->NextInBatch) {
        if (!seen.insert(d).second || seen.size() > kManyRecords) {
            ADD_FAILURE() << "the added batch has a cycle";
            break;
        }
        EXPECT_TRUE(onList.count(d)) << "added but not listed: " << d->Path;
        EXPECT_FALSE(live_.count(d)) << "added twice: " << d->Path;
        // The path is copied because the record is freed once it is removed; removedPaths is
        // filled from this copy.
        live_[d] = d->Path ? d->Path : "";
        result.added.push_back(d);
    }
    // Freeing is deferred because the removed loop still reads NextInBatch from each record after
    // handling it.
    std::vector<ORVEL_DEVICE*> toFree;
    for (ORVEL_DEVICE* d = removed; d; d = d->NextInBatch) {
        if (!seen.insert(d).second || toFree.size() > kManyRecords) {
            ADD_FAILURE() << "a record is in both batches, or the removed batch has a cycle";
            break;
        }
        EXPECT_FALSE(onList.count(d)) << "removed but still listed: " << d->Path;
        EXPECT_EQ(d->Next, d->NextInBatch) << "removed records are chained through Next too";
        const auto found = live_.find(d);
        if (found == live_.end()) {
            // A record that was never handed over is reported and is not freed.
            ADD_FAILURE() << "removed without having been handed over";
            continue;
        }
        result.removedPaths.push_back(found->second);
        live_.erase(found);
        toFree.push_back(d);
    }
    // Each listed record's Parent is either null or itself on the list.
    for (const ORVEL_DEVICE* d : onList) {
        EXPECT_TRUE(!d->Parent || onList.count(d->Parent)) << "Parent of " << d->Path << " is not listed";
    }
    for (ORVEL_DEVICE* d : toFree) {
        OqvLocalFree(d);
    }
    return result;
}

// done sees every poll since the call and is checked after each poll, so at least one poll runs
// and the deadline can be passed by one poll.
bool EnginePoller::pollUntil(const std::function<bool(const std::vector<Poll>&)>& done,
                             std::chrono::milliseconds deadline) {
    std::vector<Poll> polls;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        polls.push_back(poll());
        if (done(polls)) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The quiet window restarts at every changed poll; with a quiet time of 0 the loop never runs and
// returns no polls.
std::vector<EnginePoller::Poll> EnginePoller::pollUntilQuiet(std::chrono::milliseconds quiet) {
    std::vector<Poll> polls;
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - lastChange < quiet) {
        polls.push_back(poll());
        if (polls.back().changed) {
            lastChange = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return polls;
}

// Reads each added record's Path at the time of the search.
bool sawAdded(const std::vector<EnginePoller::Poll>& polls, const std::string& path) {
    for (const auto& p : polls) {
        for (const ORVEL_DEVICE* d : p.added) {
            if (d->Path && path == d->Path) return true;
        }
    }
    return false;
}

bool sawRemoved(const std::vector<EnginePoller::Poll>& polls, const std::string& path) {
    for (const auto& p : polls) {
        for (const std::string& r : p.removedPaths) {
            if (r == path) return true;
        }
    }
    return false;
}
