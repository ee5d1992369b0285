#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Chooses how the site client reaches the site service. It starts nothing
// by itself.
class BestConnectionMethod : public QObject {
    Q_OBJECT
public:
    explicit BestConnectionMethod(QObject* parent);

    QTimer* timer() { return &timer_; }

private:
    QMap<int, int> results_;
    QMap<int, qint64> timings_;
    QTimer timer_;
};

// The program's one selector, set by the start-up; empty before that.
QPointer<BestConnectionMethod>& bestConnectionMethod();
