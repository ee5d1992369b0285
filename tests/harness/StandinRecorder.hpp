/*
 * Keeps an in-memory list of (member, arguments) calls and a table of forced errors keyed by
 * member, both guarded by one mutex. When LOGIND_STANDIN_RECORD is set, each call is also appended
 * as a line to that file. enter records a call and may throw; note only records. registerControl
 * adds Calls, ClearCalls and FailCall to a D-Bus object, so tests can read the list, empty it, or
 * set and clear errors.
 */
#pragma once

// The record and failure table that both stand-ins keep, and the control
// interface through which tests read and steer them.

#include <sdbus-c++/sdbus-c++.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvel::test {

inline constexpr const char* kStandinControlInterface = "com.tavolab.test.Standin";

class StandinRecorder {
public:
    StandinRecorder() {
        if (const char* file = std::getenv("LOGIND_STANDIN_RECORD"))
            recordFile_ = file;
    }

    // Records the call, then throws the error a test asked this member to fail with.
    void enter(const std::string& member, const std::string& args) {
        // The error is copied out of the table so it can be thrown after the lock scope has ended.
        std::pair<std::string, std::string> failure;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.emplace_back(member, args);
            if (!recordFile_.empty()) {
                std::ofstream out(recordFile_, std::ios::app);
                out << member << (args.empty() ? "" : " ") << args << '\n';
            }
            auto it = failures_.find(member);
            // The call is recorded whether or not it then fails.
            if (it == failures_.end())
                return;
            failure = it->second;
        }
        throw sdbus::Error(failure.first, failure.second);
    }

    // Records like enter but never consults the failure table, so a member passed here cannot be
    // made to fail.
    void note(const std::string& member, const std::string& args) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.emplace_back(member, args);
        if (!recordFile_.empty()) {
            std::ofstream out(recordFile_, std::ios::app);
            out << member << (args.empty() ? "" : " ") << args << '\n';
        }
    }

    void registerControl(sdbus::IObject& object) {
        object.registerMethod("Calls").onInterface(kStandinControlInterface).withOutputParamNames("calls")
            .implementedAs([this]() {
                std::lock_guard<std::mutex> lock(mutex_);
                std::vector<sdbus::Struct<std::string, std::string>> out;
                for (const auto& c : calls_) out.emplace_back(c.first, c.second);
                return out;
            });
        // Clears only the in-memory list; the record file and the failure table are kept.
        object.registerMethod("ClearCalls").onInterface(kStandinControlInterface).implementedAs([this]() {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.clear();
        });
        object.registerMethod("FailCall").onInterface(kStandinControlInterface)
            .withInputParamNames("member", "errorName", "message")
            .implementedAs([this](const std::string& member, const std::string& name, const std::string& message) {
                std::lock_guard<std::mutex> lock(mutex_);
                // An empty error name removes the member's entry, so that member succeeds again.
                if (name.empty())
                    failures_.erase(member);
                else
                    failures_[member] = {name, message};
            });
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> calls_;
    std::map<std::string, std::pair<std::string, std::string>> failures_;
    // Set once in the constructor; each recorded call opens it in append mode, so lines from every
    // call accumulate.
    std::string recordFile_;
};

inline const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace orvel::test
