#include "FairCallQueue.hpp"

namespace com::tavolab {

FairCallQueue::Pushed FairCallQueue::push(const std::string& caller, Call call) {
    if (calls_ >= kCallsInAll) {
        return Pushed::AllFull;
    }
    const auto found = waiting_.find(caller);
    if (found != waiting_.end() && found->second.size() >= kCallsPerCaller) {
        return Pushed::CallerFull;
    }
    if (found == waiting_.end()) {
        turns_.push_back(caller);
    }
    waiting_[caller].push_back(std::move(call));
    ++calls_;
    return Pushed::Queued;
}

bool FairCallQueue::runNext() {
    if (turns_.empty()) {
        return false;
    }
    const std::string caller = std::move(turns_.front());
    turns_.pop_front();
    const auto calls = waiting_.find(caller);
    Call call = std::move(calls->second.front());
    calls->second.pop_front();
    --calls_;
    if (calls->second.empty()) {
        waiting_.erase(calls);
    } else {
        turns_.push_back(caller);
    }
    // Last: the call may queue another.
    call();
    return true;
}

}  // namespace com::tavolab
