#pragma once

// The test web service (tests/harness/site_service.py) as a child process on
// 127.0.0.1, with its stored requests and its reply settings at hand.

#include "Harness.hpp"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class SiteService {
public:
    // key: the site key it packs and unpacks with, 32 hexadecimal digits.
    explicit SiteService(const QString& key, std::vector<std::string> extraArgs = {});

    // "http://127.0.0.1:PORT" (https with --tls) followed by the path.
    QString url(const QString& path) const;
    quint16 port() const { return port_; }
    QString store() const { return store_; }

    // Writes reply.json: how the request page answers from now on.
    void setReply(const QJsonObject& settings);
    // The kept requests, oldest first.
    QList<QJsonObject> requests() const;
    QByteArray archive(const QJsonObject& request) const;
    QStringList echoLog() const;
    QStringList rejected() const;

private:
    QStringList lines(const QString& name) const;

    QString store_;
    QString base_;
    quint16 port_ = 0;
    std::unique_ptr<orvel::test::ChildProcess> process_;
};

// A port on 127.0.0.1 on which nothing listens.
quint16 closedPort();
