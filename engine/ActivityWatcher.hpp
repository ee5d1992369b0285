#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "KeyboardLeds.hpp"
#include "morvqv/orvel_abi.h"

// Notes when each keyboard, mouse and other HID device was last used, and
// blinks a keyboard's lights on request, so that an administrator can tell
// which picture is the device in their hand.
//
// One thread reads every watched event node, woken by the kernel only when a
// node has events or a keyboard is blinking. It opens each node read-only and
// shares it with the sessions (never a grab), keeps nothing of an event but
// its time, and writes only the record's LastActivityTick, as a relaxed
// atomic store. It opens the nodes itself, so the caller's poll never waits
// for them. A node that wakes it twice within one tick rests until the next:
// its time is known already, so a flood costs a few wake-ups a second.
//
// The engine calls in under its call lock: it watches records as they join
// the device list and forgets them before they are freed or handed back to be
// freed. Every write to a record happens under the watcher's lock after the
// record was found in its table, so once forget returns nothing writes to it.
// The descriptors the process holds open now, from /proc/self/fd.
std::size_t openDescriptorCount();

class ActivityWatcher {
public:
    static ActivityWatcher* instance();

    // Tenths of a second since the engine started, wrapping at 32 bits and
    // never 0, which in LastActivityTick means "no activity yet".
    static std::uint32_t tickCount();
    // The tick of that many tenths since the start: wraps after 13.6 years.
    static std::uint32_t tickOfTenths(std::uint64_t tenths);

    ActivityWatcher(const ActivityWatcher&) = delete;
    ActivityWatcher& operator=(const ActivityWatcher&) = delete;

    // Starts the thread, once the engine's first pass is in.
    void start();
    // Watches the record's event node when it is a keyboard, mouse or HID
    // record with one; anything else is ignored.
    void watch(ORVEL_DEVICE* record);
    // Nothing writes to the record once this returns.
    void forget(const ORVEL_DEVICE* record);
    void forgetAll();

    // A watched keyboard that reports lights and whose node takes writes.
    bool canIndicate(const ORVEL_DEVICE* record);
    // Starts blinking its lights; false when it cannot indicate.
    bool indicate(const ORVEL_DEVICE* record);
    // Stops every blink and puts the lights back as they were before it.
    void stopIndications();

    // Stops indicating, forgets everything and ends the thread.
    void stop();

    // Nodes open for reading now, and the thread's wake-ups so far.
    std::size_t openNodes() const;
    std::uint64_t wakeups() const { return wakeups_.load(std::memory_order_relaxed); }
    // How many nodes may be open at once, descriptors left for the rest.
    std::size_t nodeLimit() const;

private:
    struct Entry {
        ORVEL_DEVICE* record = nullptr;
        std::string node;
        std::string syspath;
        bool keyboard = false;
        int fd = -1;
        int lightsFd = -1;  // open only while blinking
        int reportsLights = -1;  // unknown until first asked
        bool lightsRefused = false;
        bool resting = false;
        std::uint32_t lastTick = 0;
        bool blinking = false;
        std::uint32_t step = 0;
        KeyboardLights saved;
    };

    ActivityWatcher() = default;
    ~ActivityWatcher();

    void run();
    void openPending(std::unique_lock<std::mutex>& lock);
    // True when the node woke the thread twice within one tick.
    bool readNode(Entry& entry, std::uint32_t events);
    void blinkAll();
    void rest(std::uint64_t id, Entry& entry);
    void wakeResting();
    void closeNode(Entry& entry);
    void dropEntry(std::uint64_t id);
    bool canIndicateLocked(Entry& entry);
    void stopIndicationsLocked();
    // Puts the lights back when asked to, and closes the node's writing end.
    void endBlink(Entry& entry, bool putBack);
    void updateBlinkTimer();
    void wake();
    Entry* entryOf(const ORVEL_DEVICE* record);

    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<const ORVEL_DEVICE*, std::uint64_t> ids_;
    std::deque<std::uint64_t> pending_;
    std::vector<std::uint64_t> resting_;
    std::uint64_t nextId_ = 1;
    std::size_t open_ = 0;
    std::size_t nodeLimit_ = 0;
    std::size_t blinking_ = 0;
    bool blinkTimerArmed_ = false;
    bool stopping_ = false;

    int epoll_ = -1;
    int wakeFd_ = -1;
    int blinkTimer_ = -1;
    int restTimer_ = -1;
    std::thread thread_;
    std::atomic<std::uint64_t> wakeups_{0};
};
