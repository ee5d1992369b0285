#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

class NetworkReplyWrapper;
class NetworkRequestWrapper;

// The site client's narrow way to the network: abstract wrappers with one
// Qt implementation each. Every object a function returns with "new"
// belongs to the caller.

class NetworkAccessManagerFasade {
public:
    virtual ~NetworkAccessManagerFasade() = default;
    virtual NetworkReplyWrapper* post(NetworkRequestWrapper* request, const QByteArray& body) = 0;
    virtual NetworkRequestWrapper* createRequest() = 0;
};

class NetworkRequestWrapper {
public:
    virtual ~NetworkRequestWrapper() = default;
    virtual void setUrl(const QUrl& url);
    virtual void setRawHeader(const QByteArray& name, const QByteArray& value);
};

class NetworkReplyWrapper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int httpStatus() = 0;
    virtual QByteArray replyData() = 0;
    virtual int error() = 0;
    // Connects the end of the transfer to the receiver's slot (a SLOT()
    // signature), queued.
    virtual void connectFinished(QObject* receiver, const char* slot) = 0;
    virtual QString errorString() = 0;
};

// Every transfer ends: one that moves no byte for the transfer time-out
// (SITE_TAVO_CUSTOM_NETWORK_TIMEOUT in milliseconds, read once when the
// manager is made; 30000 when unset or not a positive number) is aborted
// with an error.
class NetworkAccessManagerQT : public NetworkAccessManagerFasade {
public:
    NetworkAccessManagerQT();
    ~NetworkAccessManagerQT() override;

    NetworkReplyWrapper* post(NetworkRequestWrapper* request, const QByteArray& body) override;
    NetworkRequestWrapper* createRequest() override;

    int transferTimeout() const { return transferTimeout_; }
    static int liveCount();

private:
    QPointer<QNetworkAccessManager> manager_;
    int transferTimeout_;
};

class NetworkRequestQT : public NetworkRequestWrapper {
public:
    NetworkRequestQT();
    ~NetworkRequestQT() override;

    void setUrl(const QUrl& url) override;
    void setRawHeader(const QByteArray& name, const QByteArray& value) override;

    const QNetworkRequest& request() const { return request_; }
    static int liveCount();

private:
    QNetworkRequest request_;
};

class NetworkReplyQT : public NetworkReplyWrapper {
    Q_OBJECT
public:
    explicit NetworkReplyQT(QNetworkReply* reply);
    ~NetworkReplyQT() override;

    int httpStatus() override;
    QByteArray replyData() override;
    int error() override;
    void connectFinished(QObject* receiver, const char* slot) override;
    QString errorString() override;

    static int liveCount();

signals:
    void finished();

private slots:
    void gotResults();

private:
    // The manager owns its replies too: when it goes first (at program
    // exit), the pointer goes null instead of dangling.
    QPointer<QNetworkReply> reply_;
    QByteArray data_;
};
