#pragma once

#include <pthread.h>

#include <time.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace com::tavolab {

// The segment's file name in the service's runtime folder (changed with
// MORVSVC_SHM_NAME), the one object it holds, and its size.
inline constexpr const char* kDefaultShmName = "morvsvc_shm";
inline constexpr const char* kGlobalMutexName = "global_mutex";
inline constexpr std::size_t kShmSize = 1048576;

// The system-wide mutex of the control program, placed in the service's
// segment. A plain pthread mutex (process-shared, recursive, robust) rather
// than Boost's interprocess_recursive_mutex: Boost's cannot be made
// consistent again once a holder died, so every later lock would fail until
// the service restarts. Here the next locker recovers it.
// Meets TimedLockable, so std::lock_guard and std::unique_lock work.
class SharedGlobalMutex {
public:
    SharedGlobalMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        const int rc = pthread_mutex_init(&mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
        if (rc != 0) {
            throw std::system_error(rc, std::generic_category(), "pthread_mutex_init");
        }
    }
    ~SharedGlobalMutex() { pthread_mutex_destroy(&mutex_); }

    SharedGlobalMutex(const SharedGlobalMutex&) = delete;
    SharedGlobalMutex& operator=(const SharedGlobalMutex&) = delete;

    void lock() {
        const int rc = pthread_mutex_lock(&mutex_);
        if (rc == EOWNERDEAD) {
            recover();
        } else if (rc != 0) {
            throw std::system_error(rc, std::generic_category(), "pthread_mutex_lock");
        }
    }

    bool try_lock() {
        const int rc = pthread_mutex_trylock(&mutex_);
        if (rc == 0) {
            return true;
        }
        if (rc == EOWNERDEAD) {
            recover();
            return true;
        }
        if (rc == EBUSY) {
            return false;
        }
        throw std::system_error(rc, std::generic_category(), "pthread_mutex_trylock");
    }

    template <typename Rep, typename Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
        return try_lock_until(std::chrono::steady_clock::now() + timeout);
    }

    // Waits on the monotonic clock, so a change of the wall clock neither
    // cuts the wait short nor stretches it.
    template <typename Clock, typename Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        const auto steadyDeadline = std::chrono::steady_clock::now() + (deadline - Clock::now());
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(steadyDeadline.time_since_epoch());
        timespec when{};
        when.tv_sec = static_cast<time_t>(sinceEpoch.count() / 1000000000);
        when.tv_nsec = static_cast<long>(sinceEpoch.count() % 1000000000);
        const int rc = pthread_mutex_clocklock(&mutex_, CLOCK_MONOTONIC, &when);
        if (rc == 0) {
            return true;
        }
        if (rc == EOWNERDEAD) {
            recover();
            return true;
        }
        if (rc == ETIMEDOUT) {
            return false;
        }
        throw std::system_error(rc, std::generic_category(), "pthread_mutex_clocklock");
    }

    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    // A holder died while holding the mutex: this locker now owns it.
    void recover() {
        const int rc = pthread_mutex_consistent(&mutex_);
        if (rc != 0) {
            throw std::system_error(rc, std::generic_category(), "pthread_mutex_consistent");
        }
    }

    pthread_mutex_t mutex_;
};

}  // namespace com::tavolab
