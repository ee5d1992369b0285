/*
 * Qt implementations of the network wrappers. The manager posts requests through a
 * QNetworkAccessManager with a transfer time-out, and the request wraps a QNetworkRequest. The
 * reply buffers the body when Qt reports it finished, then re-emits finished() to the caller's
 * slot. Counters of live objects for each type are logged on every construction and destruction.
 */
#include "support/NetworkWrappers.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

constexpr int kDefaultTransferTimeoutMs = 30000;

int managerCount = 0;
int requestCount = 0;
int replyCount = 0;

// Parsed in base 10: "15000" gives 15000, while "abc", "0" or "-5" fall back to 30000 with a
// warning.
int transferTimeoutFromEnvironment() {
    const QByteArray text = qgetenv("SITE_TAVO_CUSTOM_NETWORK_TIMEOUT");
    if (text.isEmpty()) {
        return kDefaultTransferTimeoutMs;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value <= 0) {
        qWarning() << "SITE_TAVO_CUSTOM_NETWORK_TIMEOUT is not a positive number of milliseconds; using"
                   << kDefaultTransferTimeoutMs;
        return kDefaultTransferTimeoutMs;
    }
    return value;
}

}  // namespace

// The base request ignores URL and headers; only NetworkRequestQT stores them.
void NetworkRequestWrapper::setUrl(const QUrl&) {}

void NetworkRequestWrapper::setRawHeader(const QByteArray&, const QByteArray&) {}

NetworkAccessManagerQT::NetworkAccessManagerQT()
    : manager_(new QNetworkAccessManager(nullptr)), transferTimeout_(transferTimeoutFromEnvironment()) {
    // Without it a peer that accepts and never answers would hold a request
    // (and the dialog waiting for it) for ever.
    manager_->setTransferTimeout(transferTimeout_);
    qDebug() << "NetworkAccessManagerQTObjCount=" << ++managerCount;
}

NetworkAccessManagerQT::~NetworkAccessManagerQT() {
    delete manager_.data();
    qDebug() << "~NetworkAccessManagerQTObjCount=" << --managerCount;
}

NetworkReplyWrapper* NetworkAccessManagerQT::post(NetworkRequestWrapper* request, const QByteArray& body) {
    // Requests come from createRequest() of this manager.
    auto* qtRequest = static_cast<NetworkRequestQT*>(request);
    // With the manager gone, the wrapper holds a null reply: error() then reports
    // OperationCanceledError and connectFinished() connects nothing.
    QNetworkReply* reply = manager_.isNull() ? nullptr : manager_->post(qtRequest->request(), body);
    return new NetworkReplyQT(reply);
}

// The caller owns the request and passes it back to post().
NetworkRequestWrapper* NetworkAccessManagerQT::createRequest() { return new NetworkRequestQT(); }

int NetworkAccessManagerQT::liveCount() { return managerCount; }

NetworkRequestQT::NetworkRequestQT() { qDebug() << "NetworkRequestQTObjCount=" << ++requestCount; }

NetworkRequestQT::~NetworkRequestQT() { qDebug() << "~NetworkRequestQTObjCount=" << --requestCount; }

void NetworkRequestQT::setUrl(const QUrl& url) { request_.setUrl(url); }

void NetworkRequestQT::setRawHeader(const QByteArray& name, const QByteArray& value) {
    request_.setRawHeader(name, value);
}

int NetworkRequestQT::liveCount() { return requestCount; }

NetworkReplyQT::NetworkReplyQT(QNetworkReply* reply) : reply_(reply) {
    qDebug() << "NetworkReplyQTObjCount =" << ++replyCount;
}

NetworkReplyQT::~NetworkReplyQT() {
    // Deleting a reply that is still running aborts its transfer.
    delete reply_.data();
    qDebug() << "NetworkReplyQTObjCount =" << --replyCount;
}

int NetworkReplyQT::httpStatus() {
    return reply_.isNull() ? 0 : reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Empty until gotResults() has run.
QByteArray NetworkReplyQT::replyData() { return data_; }

int NetworkReplyQT::error() {
    if (reply_.isNull()) {
        return static_cast<int>(QNetworkReply::OperationCanceledError);
    }
    return static_cast<int>(reply_->error());
}

void NetworkReplyQT::connectFinished(QObject* receiver, const char* slot) {
    if (reply_.isNull()) {
        return;
    }
    // Two queued hops: the reply's finished runs gotResults(), which reads the body before
    // finished() reaches the receiver, so replyData() is filled by the time the slot runs.
    connect(reply_.data(), &QNetworkReply::finished, this, &NetworkReplyQT::gotResults, Qt::QueuedConnection);
    connect(this, SIGNAL(finished()), receiver, slot, Qt::QueuedConnection);
}

QString NetworkReplyQT::errorString() { return reply_.isNull() ? QString() : reply_->errorString(); }

int NetworkReplyQT::liveCount() { return replyCount; }

void NetworkReplyQT::gotResults() {
    // With no QNetworkReply as sender, data_ stays as it was and finished() is still emitted.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply != nullptr) {
        data_ = reply->readAll();
    }
    emit finished();
}
