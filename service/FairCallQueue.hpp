#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>

namespace com::tavolab {

// The calls of unprivileged callers that wait their turn: a short queue per
// user, served one call at a time, user after user. A user who sends many
// calls at once, over as many connections as they like, thus delays others
// by one call of their own per turn, never by their whole backlog, and can't
// take the places of others. Used in the thread of the connection's loop only.
class FairCallQueue {
public:
    // A reply each is all an honest client waits for; a few in the pipe are
    // plenty for one user's programs. A waiting call keeps its message,
    // arguments unread, in memory: a few users' worth in all.
    static constexpr std::size_t kCallsPerUser = 4;
    static constexpr std::size_t kCallsInAll = 16;

    using Call = std::function<void()>;
    enum class Pushed { Queued, UserFull, AllFull };

    // Queues the call unless the user, or all users together, have as many
    // calls waiting as they may.
    Pushed push(uid_t user, Call call);
    // Runs the oldest call of the user whose turn it is; false when no call waits.
    bool runNext();

private:
    std::map<uid_t, std::deque<Call>> waiting_;
    // The users with calls waiting, the next one in front.
    std::deque<uid_t> turns_;
    std::size_t calls_ = 0;
};

}  // namespace com::tavolab
