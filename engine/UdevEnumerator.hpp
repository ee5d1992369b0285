#pragma once

#include <atomic>
#include <cstdio>

#include "morvqv/orvel_abi.h"

struct udev_device;

// Finds graphics cards and input devices through udev and hands their records
// to the engine's poll. It also owns the engine's debug log "morvqv.log",
// which the device-list functions and the USB enumerator write to as well.
//
// This is the enumerator's outline: it keeps the batch stacks and the log, and
// reports no device yet.
class UdevEnumerator {
public:
    static UdevEnumerator* instance();

    UdevEnumerator(const UdevEnumerator&) = delete;
    UdevEnumerator& operator=(const UdevEnumerator&) = delete;

    // Starts over: a fresh log; the next poll enumerates in full. Always 0.
    int init();
    // One poll: hands over the added and removed batches (linked through
    // NextInBatch, oldest first). Leaves the out-parameters untouched when it
    // cannot run. True when either batch is non-empty.
    bool checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
    // Writes a chain of records to the debug log, following NextInBatch when
    // followBatch is true and Next otherwise.
    void printDevs(const ORVEL_DEVICE* list, bool followBatch);
    void shutdown();

    // The engine has freed its whole device list: no record handed over
    // earlier may be handed over or used again.
    void deviceListDiscarded();

    // The debug log, or null when it is not open.
    std::FILE* logStream() const { return log_; }
    // One formatted write to the debug log, flushed at once; nothing when the
    // log is not open.
    void logPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void pushAdded(ORVEL_DEVICE* record);
    void pushRemoved(ORVEL_DEVICE* record);

private:
    UdevEnumerator() = default;
    ~UdevEnumerator();

    std::atomic<ORVEL_DEVICE*> added_{nullptr};
    std::atomic<ORVEL_DEVICE*> removed_{nullptr};
    bool enumerated_ = false;
    std::FILE* log_ = nullptr;
};
