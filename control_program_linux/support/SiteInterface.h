#pragma once

#include <QObject>
#include <QSet>

// The client of the site service: keeps the requests that are under way.
class SiteInterface : public QObject {
    Q_OBJECT
public:
    explicit SiteInterface(QObject* parent);

    int liveRequests() const { return liveRequests_.size(); }

    // The program's one site client.
    static SiteInterface& instance();

private:
    QSet<QObject*> liveRequests_;
};
