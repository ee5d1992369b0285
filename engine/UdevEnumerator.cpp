#include "UdevEnumerator.hpp"

#include <cstdarg>

namespace {

void pushRecord(std::atomic<ORVEL_DEVICE*>& head, ORVEL_DEVICE* record) {
    ORVEL_DEVICE* top = head.load(std::memory_order_relaxed);
    do {
        record->NextInBatch = top;
    } while (!head.compare_exchange_weak(top, record, std::memory_order_release, std::memory_order_relaxed));
}

// Takes the whole stack at once and returns it oldest first.
ORVEL_DEVICE* takeOldestFirst(std::atomic<ORVEL_DEVICE*>& head) {
    ORVEL_DEVICE* chain = head.exchange(nullptr, std::memory_order_acquire);
    ORVEL_DEVICE* reversed = nullptr;
    while (chain) {
        ORVEL_DEVICE* next = chain->NextInBatch;
        chain->NextInBatch = reversed;
        reversed = chain;
        chain = next;
    }
    return reversed;
}

}  // namespace

UdevEnumerator* UdevEnumerator::instance() {
    static UdevEnumerator enumerator;
    return &enumerator;
}

UdevEnumerator::~UdevEnumerator() = default;

int UdevEnumerator::init() {
    shutdown();
    log_ = std::fopen("morvqv.log", "w");
    return 0;
}

bool UdevEnumerator::checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    enumerated_ = true;
    *added = takeOldestFirst(added_);
    *removed = takeOldestFirst(removed_);
    return *added || *removed;
}

void UdevEnumerator::printDevs(const ORVEL_DEVICE* list, bool followBatch) {
    if (!log_) {
        return;
    }
    logPrintf("%s\n", "<<<<<");
    for (const ORVEL_DEVICE* d = list; d; d = followBatch ? d->NextInBatch : d->Next) {
        logPrintf("  DEV %s\n", d->Path ? d->Path : "");
    }
    logPrintf("%s\n", ">>>>>");
}

void UdevEnumerator::shutdown() {
    if (log_) {
        std::fclose(log_);
        log_ = nullptr;
    }
    enumerated_ = false;
}

void UdevEnumerator::deviceListDiscarded() {}

void UdevEnumerator::logPrintf(const char* format, ...) {
    if (!log_) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    std::fflush(log_);
}

void UdevEnumerator::pushAdded(ORVEL_DEVICE* record) { pushRecord(added_, record); }

void UdevEnumerator::pushRemoved(ORVEL_DEVICE* record) { pushRecord(removed_, record); }
