/*
 * Keeps a deque of calls per user in waiting_ and a rotation of users in turns_: push enters a
 * user into turns_ only with their first waiting call, and runNext serves one call, then requeues
 * that user at the back while more wait.
 */
#include "FairCallQueue.hpp"

namespace com::tavolab {

FairCallQueue::Pushed FairCallQueue::push(uid_t user, Call call) {
    if (calls_ >= kCallsInAll) {
        return Pushed::AllFull;
    }
    const auto found = waiting_.find(user);
    if (found != waiting_.end() && found->second.size() >= kCallsPerUser) {
        return Pushed::UserFull;
    }
    if (found == waiting_.end()) {
        turns_.push_back(user);
    }
    waiting_[user].push_back(std::move(call));
    ++calls_;
    return Pushed::Queued;
}

bool FairCallQueue::runNext() {
    if (turns_.empty()) {
        return false;
    }
    const uid_t user = turns_.front();
    turns_.pop_front();
    const auto calls = waiting_.find(user);
    Call call = std::move(calls->second.front());
    calls->second.pop_front();
    --calls_;
    if (calls->second.empty()) {
        // Erasing the emptied queue lets the user's next push enter them into turns_ again.
        waiting_.erase(calls);
    } else {
        turns_.push_back(user);
    }
    // Last: the call may queue another.
    call();
    return true;
}

}  // namespace com::tavolab
