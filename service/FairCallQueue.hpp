#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace com::tavolab {

// The calls of unprivileged callers that wait their turn: a short queue per
// caller (its unique bus name), served one call at a time, caller after
// caller. A caller who sends many calls at once thus delays others by one
// call of its own per turn, never by its whole backlog. Used in the thread
// of the connection's loop only.
class FairCallQueue {
public:
    // A reply each is all an honest client waits for; a few in the pipe are
    // plenty. A waiting call keeps its message, arguments unread, in memory:
    // a few callers' worth in all.
    static constexpr std::size_t kCallsPerCaller = 4;
    static constexpr std::size_t kCallsInAll = 16;

    using Call = std::function<void()>;
    enum class Pushed { Queued, CallerFull, AllFull };

    // Queues the call unless the caller, or all callers together, have as
    // many calls waiting as they may.
    Pushed push(const std::string& caller, Call call);
    // Runs the oldest call of the caller whose turn it is; false when no call waits.
    bool runNext();

private:
    std::map<std::string, std::deque<Call>> waiting_;
    // The callers with calls waiting, the next one in front.
    std::deque<std::string> turns_;
    std::size_t calls_ = 0;
};

}  // namespace com::tavolab
