/*
 * Starts the Python test service as a child process with a store folder of its own, waits for its
 * "listening on" line and takes the base URL and port from that line. After that the test and the
 * service share only the folder: setReply writes reply.json for the service to read, and the
 * reading methods pick up the request files and logs the service has written there. closedPort
 * stands apart and only looks for a free local port.
 */
#include "SiteService.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

SiteService::SiteService(const QString& key, std::vector<std::string> extraArgs) {
    // Counts across all instances in the process, so each one gets its own folder: site-service-1,
    // site-service-2 and so on.
    static int serial = 0;
    store_ = QString::fromStdString(orvel::test::testTmp()) + QStringLiteral("/site-service-%1").arg(++serial);
    QDir().mkpath(store_);
    std::vector<std::string> argv{"/usr/bin/python3", ORVEL_SITE_SERVICE, "--store", store_.toStdString(), "--key",
                                  key.toStdString()};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    process_ = std::make_unique<orvel::test::ChildProcess>(argv);
    EXPECT_TRUE(process_->waitForOutput("site_service listening on ")) << process_->output();
    // Group 1 is the whole base URL and group 2 the port; if no such line was printed, both
    // captures are empty, base_ stays empty and port_ becomes 0.
    const QRegularExpression ready(QStringLiteral("listening on (https?://127\\.0\\.0\\.1:(\\d+))"));
    const QRegularExpressionMatch match = ready.match(QString::fromStdString(process_->output()));
    EXPECT_TRUE(match.hasMatch()) << process_->output();
    base_ = match.captured(1);
    port_ = static_cast<quint16>(match.captured(2).toUInt());
}

QString SiteService::url(const QString& path) const { return base_ + path; }

void SiteService::setReply(const QJsonObject& settings) {
    QFile file(store_ + QStringLiteral("/reply.json"));
    // Truncate, so that a shorter new reply leaves no tail of the old file behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(settings).toJson());
}

QList<QJsonObject> SiteService::requests() const {
    QList<QJsonObject> kept;
    const QDir folder(store_ + QStringLiteral("/requests"));
    // Sorted by file name; a file that is not a JSON object yields an empty object rather than
    // being skipped.
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        kept.append(QJsonDocument::fromJson(readAll(folder.filePath(name))).object());
    }
    return kept;
}

QByteArray SiteService::archive(const QJsonObject& request) const {
    // The request's "archive" value names a file in the requests folder; if the value or the file
    // is missing, readAll gives an empty array.
    return readAll(store_ + QStringLiteral("/requests/") + request.value(QStringLiteral("archive")).toString());
}

QStringList SiteService::lines(const QString& name) const {
    // A missing file gives an empty list, and SkipEmptyParts drops the empty part after the final
    // newline.
    return QString::fromUtf8(readAll(store_ + "/" + name)).split('\n', Qt::SkipEmptyParts);
}

QStringList SiteService::echoLog() const { return lines(QStringLiteral("echo.log")); }

QStringList SiteService::rejected() const { return lines(QStringLiteral("rejected.log")); }

// Port 0 lets the system choose a free port, and the server is closed again at once, so the port
// was free at the moment of the call and nothing of this program listens on it.
quint16 closedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
