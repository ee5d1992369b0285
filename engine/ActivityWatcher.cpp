#include "ActivityWatcher.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "DeviceList.hpp"
#include "InputClassifier.hpp"
#include "OqvExports.hpp"

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    if (DIR* open = ::opendir("/proc/self/fd")) {
        while (::readdir(open)) {
            ++count;
        }
        ::closedir(open);
    }
    return count > 3 ? count - 3 : 0;  // ".", ".." and the listing's own
}

namespace {

// Epoll keys of the thread's own descriptors; node entries count up from 1.
constexpr std::uint64_t kWakeKey = ~std::uint64_t(0);
constexpr std::uint64_t kBlinkKey = kWakeKey - 1;
constexpr std::uint64_t kRestKey = kWakeKey - 2;

// About three steps a second.
constexpr long kBlinkIntervalNs = 333'000'000;
// One tick: a resting node would add nothing before the next.
constexpr long kRestNs = 100'000'000;

// Descriptors kept free for everything else of the host program: the udev
// monitor, the service connection, the window system, files it opens.
constexpr std::size_t kReservedDescriptors = 256;

// Reads per node and wake-up: a flooding node is read in large bites and then
// waits for the next wake-up, so one device cannot hold the thread.
constexpr int kReadsPerWake = 8;

bool watchedClass(const ORVEL_DEVICE* record) {
    return isClass(record, UUID_DEVINTERFACE_KEYBOARD) || isClass(record, UUID_DEVINTERFACE_MOUSE) ||
           isClass(record, UUID_DEVINTERFACE_HID);
}

// The soft limit raised to the hard one: at 2,000 input devices the usual
// 1,024 would run out. What the nodes may take of it: the rest but what the
// program holds already and the reserve.
std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    const std::size_t soft = limit.rlim_cur == RLIM_INFINITY ? 1u << 20 : static_cast<std::size_t>(limit.rlim_cur);
    // What the program holds already stays its own.
    const std::size_t used = openDescriptorCount();
    const std::size_t kept = used + kReservedDescriptors;
    return soft > 2 * kept ? soft - kept : soft / 2 > used ? soft / 2 - used : 0;
}

void closeDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

ActivityWatcher* ActivityWatcher::instance() {
    static ActivityWatcher watcher;
    return &watcher;
}

ActivityWatcher::~ActivityWatcher() {
    // The host's end without OqvUninitialize still gets its lights back.
    stop();
}

std::uint32_t ActivityWatcher::tickCount() {
    static const auto started = std::chrono::steady_clock::now();
    const auto tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() / 100;
    return tickOfTenths(static_cast<std::uint64_t>(tenths));
}

std::uint32_t ActivityWatcher::tickOfTenths(std::uint64_t tenths) {
    const auto tick = static_cast<std::uint32_t>(tenths + 1);
    return tick != 0 ? tick : 1;
}

void ActivityWatcher::start() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) {
        return;
    }
    nodeLimit_ = raiseDescriptorLimit();
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    blinkTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    restTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.u64 = kWakeKey;
    epoll_event blinkEvent{};
    blinkEvent.events = EPOLLIN;
    blinkEvent.data.u64 = kBlinkKey;
    epoll_event restEvent{};
    restEvent.events = EPOLLIN;
    restEvent.data.u64 = kRestKey;
    if (epoll_ < 0 || wakeFd_ < 0 || blinkTimer_ < 0 || restTimer_ < 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent) != 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, blinkTimer_, &blinkEvent) != 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, restTimer_, &restEvent) != 0) {
        // Without the thread nothing shows activity; nothing else suffers.
        closeDescriptor(epoll_);
        closeDescriptor(wakeFd_);
        closeDescriptor(blinkTimer_);
        closeDescriptor(restTimer_);
        return;
    }
    stopping_ = false;
    blinkTimerArmed_ = false;
    thread_ = std::thread(&ActivityWatcher::run, this);
    if (!pending_.empty()) {
        wake();
    }
}

void ActivityWatcher::stop() {
    std::thread thread;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopIndicationsLocked();
        while (!entries_.empty()) {
            dropEntry(entries_.begin()->first);
        }
        pending_.clear();
        stopping_ = true;
        wake();
        thread = std::move(thread_);
    }
    if (thread.joinable()) {
        thread.join();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    closeDescriptor(epoll_);
    closeDescriptor(wakeFd_);
    closeDescriptor(blinkTimer_);
    closeDescriptor(restTimer_);
    resting_.clear();
    blinkTimerArmed_ = false;
}

void ActivityWatcher::watch(ORVEL_DEVICE* record) {
    // An input device's event node: the one node of it that has a record.
    if (!record || !watchedClass(record) || !record->Path || !isInputEventPath(record->Path) || !record->DevNode ||
        !*record->DevNode) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (ids_.count(record)) {
        return;
    }
    const std::uint64_t id = nextId_++;
    Entry& entry = entries_[id];
    entry.record = record;
    entry.node = record->DevNode;
    entry.syspath = record->Path ? record->Path : "";
    entry.keyboard = isClass(record, UUID_DEVINTERFACE_KEYBOARD);
    ids_[record] = id;
    pending_.push_back(id);
    wake();
}

void ActivityWatcher::forget(const ORVEL_DEVICE* record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = ids_.find(record);
    if (it != ids_.end()) {
        dropEntry(it->second);
    }
}

void ActivityWatcher::forgetAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (!entries_.empty()) {
        dropEntry(entries_.begin()->first);
    }
    pending_.clear();
}

bool ActivityWatcher::canIndicate(const ORVEL_DEVICE* record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Entry* entry = entryOf(record);
    return entry && canIndicateLocked(*entry);
}

bool ActivityWatcher::indicate(const ORVEL_DEVICE* record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Entry* entry = entryOf(record);
    if (!entry || !canIndicateLocked(*entry)) {
        return false;
    }
    if (entry->blinking) {
        return true;
    }
    // Open only while it blinks: no other session's keyboard is held for
    // writing by a window that merely asked whether it could.
    entry->lightsFd = ::open(entry->node.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Read before the first blink, to be put back after the last.
    entry->saved = readKeyboardLights(entry->fd >= 0 ? entry->fd : entry->lightsFd);
    entry->step = 0;
    if (entry->lightsFd < 0 || !writeKeyboardLights(entry->lightsFd, blinkStep(0))) {
        closeDescriptor(entry->lightsFd);
        entry->lightsRefused = true;
        return false;
    }
    entry->blinking = true;
    ++blinking_;
    updateBlinkTimer();
    return true;
}

void ActivityWatcher::stopIndications() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopIndicationsLocked();
}

std::size_t ActivityWatcher::openNodes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

std::size_t ActivityWatcher::nodeLimit() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return nodeLimit_;
}

void ActivityWatcher::run() {
    // Named, so that top and the benchmarks can tell its time from the rest.
    ::pthread_setname_np(::pthread_self(), "orvel-activity");
    epoll_event events[64];
    for (;;) {
        const int count = ::epoll_wait(epoll_, events, 64, -1);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        wakeups_.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock(mutex_);
        for (int i = 0; i < count; ++i) {
            const std::uint64_t key = events[i].data.u64;
            if (key == kWakeKey) {
                std::uint64_t value;
                [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &value, sizeof value);
            } else if (key == kBlinkKey) {
                std::uint64_t expirations;
                if (::read(blinkTimer_, &expirations, sizeof expirations) > 0) {
                    blinkAll();
                }
            } else if (key == kRestKey) {
                std::uint64_t expirations;
                if (::read(restTimer_, &expirations, sizeof expirations) > 0) {
                    wakeResting();
                }
            } else if (const auto it = entries_.find(key); it != entries_.end()) {
                // An event of a node forgotten meanwhile finds no entry.
                if (readNode(it->second, events[i].events)) {
                    rest(key, it->second);
                }
            }
        }
        if (stopping_) {
            return;
        }
        openPending(lock);
    }
}

void ActivityWatcher::openPending(std::unique_lock<std::mutex>& lock) {
    while (!pending_.empty() && !stopping_) {
        const std::uint64_t id = pending_.front();
        pending_.pop_front();
        auto it = entries_.find(id);
        if (it == entries_.end() || open_ >= nodeLimit_) {
            continue;
        }
        const std::string node = it->second.node;
        // The open may be slow on a busy machine: forget and poll go on.
        lock.unlock();
        int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        lock.lock();
        it = entries_.find(id);
        if (fd < 0) {
            // Gone or refused: the device simply shows no activity.
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        if (it == entries_.end() || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            continue;
        }
        it->second.fd = fd;
        ++open_;
    }
}

bool ActivityWatcher::readNode(Entry& entry, std::uint32_t events) {
    if (entry.fd < 0) {
        return false;
    }
    // Only the time counts: what was read is dropped unlooked-at, whole or not.
    input_event buffer[64];
    bool active = false;
    bool gone = false;
    for (int i = 0; i < kReadsPerWake; ++i) {
        const ssize_t got = ::read(entry.fd, buffer, sizeof buffer);
        if (got > 0) {
            active = true;
            if (static_cast<std::size_t>(got) < sizeof buffer) {
                break;
            }
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            gone = got == 0 || errno != EAGAIN;
            break;
        }
    }
    bool busy = false;
    if (active) {
        const std::uint32_t now = tickCount();
        busy = entry.lastTick == now;
        entry.lastTick = now;
        __atomic_store_n(&entry.record->LastActivityTick, now, __ATOMIC_RELAXED);
    }
    if (gone || (!active && (events & (EPOLLHUP | EPOLLERR)))) {
        // A node that went away would wake the thread for ever.
        closeNode(entry);
        return false;
    }
    return busy;
}

void ActivityWatcher::rest(std::uint64_t id, Entry& entry) {
    epoll_event none{};
    none.data.u64 = id;
    if (entry.resting || ::epoll_ctl(epoll_, EPOLL_CTL_MOD, entry.fd, &none) != 0) {
        return;
    }
    entry.resting = true;
    if (resting_.empty()) {
        itimerspec spec{};
        spec.it_value.tv_nsec = kRestNs;
        ::timerfd_settime(restTimer_, 0, &spec, nullptr);
    }
    resting_.push_back(id);
}

void ActivityWatcher::wakeResting() {
    for (const std::uint64_t id : resting_) {
        const auto it = entries_.find(id);
        if (it == entries_.end() || it->second.fd < 0) {
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, it->second.fd, &event);
        it->second.resting = false;
    }
    resting_.clear();
}

void ActivityWatcher::blinkAll() {
    for (auto& [id, entry] : entries_) {
        if (!entry.blinking) {
            continue;
        }
        ++entry.step;
        if (!writeKeyboardLights(entry.lightsFd, blinkStep(entry.step))) {
            // Pulled out, or it stopped taking the writes: it alone stops.
            entry.lightsRefused = true;
            endBlink(entry, false);
        }
    }
}

void ActivityWatcher::closeNode(Entry& entry) {
    if (entry.fd >= 0) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, entry.fd, nullptr);
        closeDescriptor(entry.fd);
        --open_;
    }
}

void ActivityWatcher::dropEntry(std::uint64_t id) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) {
        return;
    }
    Entry& entry = it->second;
    // A keyboard still plugged in gets its lights back; one pulled out
    // refuses quietly.
    endBlink(entry, true);
    closeNode(entry);
    ids_.erase(entry.record);
    entries_.erase(it);
}

bool ActivityWatcher::canIndicateLocked(Entry& entry) {
    if (!entry.keyboard || entry.lightsRefused) {
        return false;
    }
    if (entry.reportsLights < 0) {
        entry.reportsLights = keyboardReportsLights(entry.syspath.c_str()) ? 1 : 0;
    }
    if (!entry.reportsLights) {
        return false;
    }
    // Whether the node would take the writes, without opening it: the
    // window asks this of every device selected.
    return entry.blinking || ::access(entry.node.c_str(), W_OK) == 0;
}

void ActivityWatcher::stopIndicationsLocked() {
    for (auto& [id, entry] : entries_) {
        endBlink(entry, true);
    }
}

void ActivityWatcher::endBlink(Entry& entry, bool putBack) {
    if (!entry.blinking) {
        return;
    }
    if (putBack) {
        writeKeyboardLights(entry.lightsFd, entry.saved);
    }
    closeDescriptor(entry.lightsFd);
    entry.blinking = false;
    --blinking_;
    updateBlinkTimer();
}

void ActivityWatcher::updateBlinkTimer() {
    const bool wanted = blinking_ > 0;
    if (blinkTimer_ < 0 || wanted == blinkTimerArmed_) {
        return;
    }
    itimerspec spec{};
    if (wanted) {
        spec.it_value.tv_nsec = kBlinkIntervalNs;
        spec.it_interval.tv_nsec = kBlinkIntervalNs;
    }
    // Disarmed, the thread sleeps until a node has events.
    if (::timerfd_settime(blinkTimer_, 0, &spec, nullptr) == 0) {
        blinkTimerArmed_ = wanted;
    }
}

void ActivityWatcher::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

ActivityWatcher::Entry* ActivityWatcher::entryOf(const ORVEL_DEVICE* record) {
    const auto it = ids_.find(record);
    if (it == ids_.end()) {
        return nullptr;
    }
    return &entries_.at(it->second);
}
