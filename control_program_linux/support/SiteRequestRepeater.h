#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include "support/SiteInterfaceParams.h"

class NetworkAccessManagerFasade;
class NetworkReplyWrapper;
class NetworkRequestWrapper;

// Carries one request of the site client: posts the request data to the
// first URL through the route of the parameters, checks the answer and
// announces it with finishedRequest(), queued, to its receiver. The body is
// sent once; there is no retry.
class SiteRequestRepeater : public QObject {
    Q_OBJECT
public:
    SiteRequestRepeater(QObject* parent, const SiteInterfaceParams& params);
    ~SiteRequestRepeater() override;

    // finishedRequest() reaches the receiver's slot (a SLOT() signature)
    // queued; when the receiver is destroyed first, the repeater deletes
    // itself.
    void connectToReceiver(QObject* receiver, const char* slot);
    void resendRequest();
    NetworkAccessManagerFasade* configureNetManager();

    // The answer, read by the receiver in its slot; its "replyError"
    // property holds the repeater's error text.
    NetworkReplyWrapper* reply() const { return reply_; }

    QByteArray requestData;

    static int liveCount();

signals:
    void finishedRequest();

private slots:
    void slotGotReply();
    void recieverDestroyed();

private:
    QString currentUrl() const;

    QStringList urls_;
    NetworkReplyWrapper* reply_ = nullptr;
    NetworkRequestWrapper* request_ = nullptr;
    QObject* receiver_ = nullptr;
    int tryIndex_ = 0;
    int tryCount_ = 0;
    std::uint64_t connectionIndex_ = 0;
    std::vector<std::uint32_t> connectionSequence_;
    ProxyConfig proxy_;
    bool noHexCheck_ = false;
};
