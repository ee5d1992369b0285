#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "support/SiteInterfaceParams.h"

class SiteRequestRepeater;

// Finds the way to the site service that works: a race of echo probes over
// every candidate URL at once, the first correct echo wins. The winner is
// saved, and the next program start probes it alone first. It starts
// nothing by itself. A race that found nothing can be run again, so a site
// that was out of reach at start is found once it answers.
class BestConnectionMethod : public QObject {
    Q_OBJECT
public:
    enum State {
        Idle = 0,
        ProbingSaved = 1,
        ProbingAll = 2,
        BestKnown = 3,
        NoResult = 4,
    };

    static constexpr int kRaceTimeoutMs = 50000;

    explicit BestConnectionMethod(QObject* parent);

    // Queues the callback; runs the queue when the best choice is known,
    // starts the race when none has run. A callback runs with the lock held
    // and must not call back into this object.
    void whenReady(std::function<void()> callback);
    // The winner once the race found one, else nothing.
    std::optional<SiteInterfaceParams> bestParams();
    void determineBest();
    // Unless the best choice is known: starts the race when none has run,
    // and after one without a result probes every URL once more. True when
    // a race is (now) under way: sigRaceFinished() follows.
    bool raceUnlessKnown();

    int state() const { return state_.load(); }
    bool racing() const { return state() == ProbingSaved || state() == ProbingAll; }
    QTimer* timer() { return &timer_; }

signals:
    // The race ended, with a best choice (BestKnown) or without (NoResult).
    void sigRaceFinished();

public slots:
    void raceResults();

private:
    struct Probe {
        QString url;  // the candidate's own URL, not the echo page's
        SiteInterfaceParams params;  // the probe's, to the echo page
        SiteRequestRepeater* repeater;
    };

    // The new entry's key.
    std::string addProbe(std::uint32_t type, const QString& url);
    void raceTimedOut();
    void runReadyCallbacks();

    std::atomic<int> state_{Idle};
    std::optional<SiteInterfaceParams> best_;
    std::unordered_map<std::string, Probe> pending_;
    std::vector<std::function<void()>> readyCallbacks_;
    std::mutex lock_;
    QTimer timer_;
};

// The program's one selector, set by the start-up; empty before that.
QPointer<BestConnectionMethod>& bestConnectionMethod();
