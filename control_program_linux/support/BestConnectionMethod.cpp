/*
 * Races echo probes to find a working route to the site service. Each probe posts its own random
 * key to the echo page on one candidate host, and a reply whose bytes, reversed, equal a pending
 * key names the winner. determineBest() starts a phase, raceResults() takes each report and
 * raceTimedOut() ends a phase. The saved winner is probed alone first, then every whitelisted URL.
 * All state is shared under lock_, and sigRaceFinished() goes out only after the lock is released.
 */
#include "support/BestConnectionMethod.h"

#include <algorithm>

#include <QUuid>

#include "foundation/log/GuiLog.h"
#include "foundation/store/ProgDataFile.h"
#include "support/NetworkWrappers.h"
#include "support/SiteRequestRepeater.h"

namespace {

const QString kEchoPage = QStringLiteral("/revecho.php");

// Only the first occurrence is replaced; text without a match stays as it is.
void replaceFirst(QString& text, const QString& what, const QString& with) {
    const int at = text.indexOf(what);
    if (at >= 0) {
        text.replace(at, what.size(), with);
    }
}

// The echo page on the candidate's host.
QString echoUrl(const QString& url) {
    // A path ending in /tositetavo.php ends in /revecho.php instead; a URL holding neither path is
    // probed as it stands.
    QString probe = url;
    replaceFirst(probe, QStringLiteral("/tositetavo.php"), kEchoPage);
    replaceFirst(probe, QStringLiteral("/guirq"), kEchoPage);
    return probe;
}

}  // namespace

BestConnectionMethod::BestConnectionMethod(QObject* parent) : QObject(parent) {
    pending_.max_load_factor(1.0f);
    // One time-out per phase; determineBest() restarts it whenever it sends probes.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &BestConnectionMethod::raceTimedOut);
}

void BestConnectionMethod::whenReady(std::function<void()> callback) {
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        readyCallbacks_.push_back(std::move(callback));
        // With the best already known, the queue (this callback included) runs at once; while
        // probing, it waits for raceResults().
        if (state_.load() == BestKnown) {
            runReadyCallbacks();
        } else if (state_.load() == Idle) {
            start = true;
        }
    }
    // determineBest() takes lock_ itself and std::mutex is not recursive, so it is called only
    // after the guard has gone.
    if (start) {
        determineBest();
    }
}

std::optional<SiteInterfaceParams> BestConnectionMethod::bestParams() {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_.load() == BestKnown && best_) {
        return best_;
    }
    return std::nullopt;
}

void BestConnectionMethod::determineBest() {
    std::lock_guard<std::mutex> guard(lock_);
    // Probes go out at the start of a phase only; a second call while one
    // runs would send every pending probe twice.
    const bool phaseStart = state_.load() == Idle || (state_.load() == ProbingAll && pending_.empty());
    if (!phaseStart) {
        return;
    }
    std::vector<std::string> added;
    // A saved choice makes the first phase a single probe with its saved connection type and first
    // URL; without one the race goes straight to all URLs.
    if (state_.load() == Idle) {
        SiteInterfaceParams saved;
        if (saved.load()) {
            state_.exchange(ProbingSaved);
            added.push_back(addProbe(saved.connectionSequence.front(), saved.urls.front()));
        } else {
            state_.exchange(ProbingAll);
        }
    }
    if (state_.load() == ProbingAll) {
        // With a proxy configured (ptype non-zero), every probe carries the inet_proxy flag as
        // well as qt_net.
        const std::uint32_t type = loadProxySettings().ptype != 0
                                       ? ConnectionType::qt_net | ConnectionType::inet_proxy
                                       : ConnectionType::qt_net;
        for (const QString& url : ProgDataFile().getWhiteListUrls()) {
            added.push_back(addProbe(type, url));
        }
    }
    // The key is the request body, so the echo can be matched back to the probe that sent it.
    for (const std::string& key : added) {
        SiteRequestRepeater* repeater = pending_.at(key).repeater;
        repeater->requestData = QByteArray::fromStdString(key);
        repeater->connectToReceiver(this, SLOT(raceResults()));
        repeater->resendRequest();
    }
    // Every phase gets the full 50000 ms from this point.
    timer_.start(kRaceTimeoutMs);
    GuiLog::Log(GuiLog::debug) << "BestConnectionMethod::determineBest() _state = " << state_.load();
}

std::string BestConnectionMethod::addProbe(std::uint32_t type, const QString& url) {
    SiteInterfaceParams params(type, echoUrl(url));
    params.noHexCheck = true;
    auto* repeater = new SiteRequestRepeater(nullptr, params);
    // A fresh UUID per probe, so keys from different phases never clash in pending_.
    const std::string key = QUuid::createUuid().toString().toStdString();
    pending_[key] = Probe{url, params, repeater};
    return key;
}

void BestConnectionMethod::raceResults() {
    bool nextPhase = false;
    bool ended = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        GuiLog::Log(GuiLog::debug) << "BestConnectionMethod::raceResults() Begin: _state = " << state_.load();
        auto* repeater = qobject_cast<SiteRequestRepeater*>(sender());
        if (repeater == nullptr) {
            return;
        }
        // Without a reply the echo is empty, matches no key, and the probe is dropped by the
        // search below.
        QByteArray echo = repeater->reply() != nullptr ? repeater->reply()->replyData() : QByteArray();
        std::reverse(echo.begin(), echo.end());
        auto found = pending_.find(echo.toStdString());
        // An echo counts for the probe that carried it, never for another.
        if (found != pending_.end() && found->second.repeater == repeater) {
            const Probe& probe = found->second;
            GuiLog::Log(GuiLog::debug) << "BestConnectionMethod::raceResults()= " << probe.params.toString();
            // A winner found earlier in this race makes any later correct echo only a log line.
            if (best_) {
                GuiLog::Log(GuiLog::debug) << "...but result will be ignored, it is late";
            } else {
                best_ = SiteInterfaceParams(probe.params.connectionSequence.front(), probe.url);
                GuiLog::Log(GuiLog::debug) << "BestConnectionMethod::raceResultsbest BEST= " << best_->toString();
                if (state_.load() == ProbingSaved || state_.load() == ProbingAll) {
                    state_.exchange(BestKnown);
                    ended = true;
                    runReadyCallbacks();
                    // Saved so that the next program start probes this choice alone first.
                    best_->save();
                }
            }
            pending_.erase(found);
        } else {
            // A failed or foreign echo still removes this probe's entry, so pending_ can empty and
            // the phase can end.
            const auto mine = std::find_if(pending_.begin(), pending_.end(),
                                           [repeater](const auto& entry) { return entry.second.repeater == repeater; });
            if (mine != pending_.end()) {
                pending_.erase(mine);
            }
        }
        GuiLog::Log(GuiLog::debug) << "BestConnectionMethod::raceResults() End: _state = " << state_.load();
        // Every repeater that reports is deleted here, including those already dropped from
        // pending_ by a time-out.
        delete repeater;
        // Once the last probe of a phase has reported, the saved-choice phase gives way to all
        // URLs and the all-URL phase ends without a result. A race that already reached BestKnown
        // is left as it is.
        if (pending_.empty()) {
            if (state_.load() == ProbingSaved) {
                state_.exchange(ProbingAll);
                nextPhase = true;
            } else if (state_.load() == ProbingAll) {
                state_.exchange(NoResult);
                ended = true;
            }
        }
    }
    if (nextPhase) {
        determineBest();
    }
    // Outside the lock: a receiver may ask for the result at once.
    if (ended) {
        emit sigRaceFinished();
    }
}

// The timer is not stopped when a race ends early; if it fires in BestKnown or NoResult, neither
// branch matches and nothing changes.
void BestConnectionMethod::raceTimedOut() {
    bool nextPhase = false;
    bool ended = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The dropped probes stay alive until they report; raceResults
        // deletes them then.
        if (state_.load() == ProbingSaved) {
            pending_.clear();
            state_.exchange(ProbingAll);
            nextPhase = true;
        } else if (state_.load() == ProbingAll) {
            pending_.clear();
            state_.exchange(NoResult);
            ended = true;
        }
    }
    if (nextPhase) {
        determineBest();
    }
    if (ended) {
        emit sigRaceFinished();
    }
}

bool BestConnectionMethod::raceUnlessKnown() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // pending_ is empty here, so determineBest() takes ProbingAll with no pending probe as a
        // phase start. In BestKnown nothing is started and racing() is false.
        if (state_.load() == NoResult) {
            // Every URL, not the saved choice alone: that one failed with the
            // rest.
            state_.exchange(ProbingAll);
            GuiLog::Log(GuiLog::info) << "BestConnectionMethod: the last race found no way to the site; racing again";
        } else if (state_.load() != Idle) {
            return racing();
        }
    }
    determineBest();
    return racing();
}

void BestConnectionMethod::runReadyCallbacks() {
    std::vector<std::function<void()>> callbacks;
    // Swapped out first, so each queued callback runs exactly once and the queue is empty
    // afterwards.
    callbacks.swap(readyCallbacks_);
    for (const std::function<void()>& callback : callbacks) {
        callback();
    }
}

QPointer<BestConnectionMethod>& bestConnectionMethod() {
    // Built on first call and empty until the start-up assigns it; it goes null again once the
    // selector is destroyed.
    static QPointer<BestConnectionMethod> selector;
    return selector;
}
