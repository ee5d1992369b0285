#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "morvqv/orvel_abi.h"

// Polls the engine as the control program does and checks every poll's
// batches: the added records are the tail of the device list, each once; the
// removed ones are off the list, were handed over before and are freed here,
// each exactly once; no record is in both; every Parent on the list points
// at a listed record.
class EnginePoller {
public:
    struct Poll {
        bool changed = false;
        std::vector<const ORVEL_DEVICE*> added;
        std::vector<std::string> removedPaths;   // the records are freed already
    };

    Poll poll();
    // Polls until the condition holds on everything seen since the call, or
    // until the deadline; returns whether it held.
    bool pollUntil(const std::function<bool(const std::vector<Poll>&)>& done,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(5000));
    // Polls until nothing has changed for the given quiet time.
    std::vector<Poll> pollUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

    // The record of the device list with that path, or null.
    static const ORVEL_DEVICE* listed(const std::string& path);
    static std::size_t listSize();

    // The records handed over and not removed since.
    const std::map<const ORVEL_DEVICE*, std::string>& live() const { return live_; }

private:
    std::map<const ORVEL_DEVICE*, std::string> live_;
};

bool sawAdded(const std::vector<EnginePoller::Poll>& polls, const std::string& path);
bool sawRemoved(const std::vector<EnginePoller::Poll>& polls, const std::string& path);
