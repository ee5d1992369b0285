#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs the calls on threads of their own, all let go at once, and waits for
// them. A call that has not returned within the limit fails the test and
// ends the program: a thread stuck in the engine cannot be got back, and
// every later call would wait for it.
inline void runTogether(const std::string& what, const std::vector<std::function<void()>>& calls,
                        std::chrono::seconds limit = std::chrono::minutes(1)) {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t ready = 0;
    std::size_t done = 0;
    std::vector<std::thread> threads;
    for (const auto& call : calls) {
        threads.emplace_back([&, call] {
            {
                std::unique_lock<std::mutex> hold(lock);
                ++ready;
                changed.notify_all();
                changed.wait(hold, [&] { return ready == calls.size(); });
            }
            call();
            const std::lock_guard<std::mutex> hold(lock);
            ++done;
            changed.notify_all();
        });
    }
    std::unique_lock<std::mutex> hold(lock);
    if (!changed.wait_for(hold, limit, [&] { return done == calls.size(); })) {
        std::fprintf(stderr, "%s: %zu of %zu calls still waiting after %lld s\n", what.c_str(), calls.size() - done,
                     calls.size(), static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
    hold.unlock();
    for (std::thread& t : threads) {
        t.join();
    }
}
