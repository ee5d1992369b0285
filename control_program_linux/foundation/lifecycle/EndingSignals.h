#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (a logout, kill), SIGINT (Ctrl-C) and SIGHUP (its terminal gone)
// end the program as its own Exit does: every event loop ends, and main then
// puts the window, the engine (with it a blinking keyboard's lights) and the
// log down. The handler only writes the signal's number to a pipe that the
// event loop reads; a second signal ends the program at once, as it would
// have without this. One object at a time, made once the application is.
class EndingSignals : public QObject {
    Q_OBJECT
public:
    explicit EndingSignals(QObject* parent = nullptr);
    ~EndingSignals() override;

    // A signal was read: the event loop need not start, since a quit that
    // comes before it would be lost.
    bool received() const { return received_ != 0; }

private:
    void readSignals();

    QSocketNotifier* notifier_ = nullptr;
    int readEnd_ = -1;
    int received_ = 0;
};
