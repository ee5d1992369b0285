/*
 * Carries a single POST for the site client. resendRequest() gets the shared network manager from
 * configureNetManager(), which sets the application proxy for the current connection type. It then
 * builds the request for currentUrl(), posts requestData and routes the reply's finish to
 * slotGotReply(). slotGotReply() checks the reply, leaves the error text in the reply's
 * "replyError" property, emits finishedRequest() and unregisters from SiteInterface.
 * recieverDestroyed() covers a receiver that goes away first.
 */
#include "support/SiteRequestRepeater.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QUrl>

#include "foundation/brand/MiscUtils.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "support/NetworkWrappers.h"
#include "support/SiteInterface.h"

namespace {

// Counts live repeaters across the process, for the log lines and liveCount().
int repeaterCount = 0;

const char* kTrace = "SiteRequestRepeater::resendRequest: ";
const char* kReplyTrace = "SiteRequestRepeater::slotGotReply: ";

// The data as text, up to its first zero byte.
QString textUpToZero(const QByteArray& data) {
    // Text after the first zero byte is dropped from the error message.
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? data : data.left(zero));
}

}  // namespace

SiteRequestRepeater::SiteRequestRepeater(QObject* parent, const SiteInterfaceParams& params)
    : QObject(parent),
      urls_(params.urls),
      tryCount_(params.urls.size()),
      connectionSequence_(params.connectionSequence),
      proxy_(params.proxy),
      noHexCheck_(params.noHexCheck) {
    // The count is raised here and lowered in the destructor, so it tracks repeaters that have not
    // yet been deleted.
    GuiLog::Log(GuiLog::debug) << " SiteRequestRepeaterObjCount = " << ++repeaterCount;
}

SiteRequestRepeater::~SiteRequestRepeater() {
    // The reply first: deleting it aborts a transfer still running.
    delete reply_;
    // request_ and reply_ are owned here; the next line lowers the shared count.
    delete request_;
    qDebug() << " ~SiteRequestRepeaterObjCount = " << --repeaterCount;
}

int SiteRequestRepeater::liveCount() { return repeaterCount; }

void SiteRequestRepeater::connectToReceiver(QObject* receiver, const char* slot) {
    // Queued, so the receiver's slot runs from the event loop after slotGotReply has returned, not
    // inside it.
    connect(this, SIGNAL(finishedRequest()), receiver, slot, Qt::QueuedConnection);
    // Direct, so receiver_ is cleared and the repeater deleted while the receiver is being
    // destroyed.
    connect(receiver, &QObject::destroyed, this, &SiteRequestRepeater::recieverDestroyed, Qt::DirectConnection);
    receiver_ = receiver;
}

QString SiteRequestRepeater::currentUrl() const {
    // The modulo keeps the index inside the list; an empty list gives an empty URL.
    return urls_.isEmpty() ? QString() : urls_.at(tryIndex_ % urls_.size());
}

NetworkAccessManagerFasade* SiteRequestRepeater::configureNetManager() {
    // One manager is shared by every repeater for the life of the process.
    static NetworkAccessManagerQT manager;
    for (;;) {
        // An index past the sequence gives type 0, meaning no user proxy.
        const std::uint32_t type =
            connectionIndex_ < connectionSequence_.size() ? connectionSequence_[connectionIndex_] : 0;
        const bool throughProxy = (type & ConnectionType::inet_proxy) != 0;
        GuiLog::Log(GuiLog::trace) << "SiteRequestRepeater::configureNetManager"
                                   << (throughProxy ? " inet_proxy, " : " no user proxy,")
                                   << ((type & ConnectionType::morvprx) != 0 ? " morvprx: " : " qt-net: ")
                                   << " connectionSequenceNumber=" << connectionIndex_ << " try# " << tryIndex_
                                   << " of " << tryCount_;
        // The application-wide proxy is reset on each call, so a proxy set for an earlier route
        // does not carry over.
        QNetworkProxy::setApplicationProxy(QNetworkProxy());
        if (!throughProxy) {
            return &manager;
        }
        QNetworkProxy::ProxyType proxyType = QNetworkProxy::NoProxy;
        // A ptype of 1 selects an HTTP proxy and 2 a SOCKS5 proxy.
        if (proxy_.ptype == 1) {
            proxyType = QNetworkProxy::HttpProxy;
        } else if (proxy_.ptype == 2) {
            proxyType = QNetworkProxy::Socks5Proxy;
        } else if (connectionIndex_ + 1 < connectionSequence_.size()) {
            // The route wants the user's proxy and there is none: the next route.
            ++connectionIndex_;
            // With defaults {9, 12, 1, 4} and no user proxy, indexes 0 and 1 are skipped and type
            // 1 is used without a proxy.
            continue;
        }
        // Reached with NoProxy only when the last route in the sequence wants a proxy the user
        // does not have.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(proxyType, proxy_.host, proxy_.port, proxy_.user, proxy_.password));
        return &manager;
    }
}

void SiteRequestRepeater::resendRequest() {
    GuiLog::Log(GuiLog::trace) << kTrace << "begin";
    NetworkAccessManagerFasade* manager = configureNetManager();
    // A second call replaces the earlier request and reply rather than keeping both.
    delete request_;
    request_ = manager->createRequest();
    const QString url = currentUrl();
    GuiLog::Log(GuiLog::trace) << kTrace << "Sending post request to " << url;
    request_->setUrl(QUrl(url));
    request_->setRawHeader("Content-type", "text/plain");
    request_->setRawHeader("Accept", "*/*");
    request_->setRawHeader("Accept-Encoding", "identity");
    delete reply_;
    reply_ = manager->post(request_, requestData);
    // The reply's finish reaches slotGotReply with the reply wrapper as sender().
    reply_->connectFinished(this, SLOT(slotGotReply()));
    GuiLog::Log(GuiLog::trace) << kTrace << "end";
    // tryIndex_ counts from zero, so the message shows try #1 first.
    SomeGuiUtils::addSplashMessage(tr("Connecting, try #%1.").arg(tryIndex_ + 1), false);
}

void SiteRequestRepeater::slotGotReply() {
    const QString url = currentUrl();
    GuiLog::Log(GuiLog::trace) << kReplyTrace << "Processing post reply from " << url;
    // sender() is the reply wrapper that connectFinished linked to this slot.
    auto* reply = qobject_cast<NetworkReplyWrapper*>(sender());
    if (reply == nullptr) {
        GuiLog::Log(GuiLog::error) << kReplyTrace << "ZERO sender() return";
        return;
    }
    const QByteArray data = reply->replyData();
    QString error;
    const int status = reply->httpStatus();
    if (reply->error() != 0) {
        error = tr("QNetworkReply error=%1\n(%2)").arg(reply->error()).arg(status);
    } else if (status < 200 || status > 299) {
        error = tr("ERROR:Http status: %1 (%2) \nData: %3")
                    .arg(status)
                    .arg(QString::number(status), textUpToZero(data));
    } else if (!noHexCheck_ && !MiscUtils::isHexString(data)) {
        error = tr("ERROR:Reply contains not hex data\nData: %1").arg(QString::fromUtf8(data));
    }
    // Set even when empty, so the receiver reads an empty text on success.
    reply->setProperty("replyError", error);
    if (!error.isEmpty()) {
        SomeGuiUtils::addSplashMessage(error, false);
        // Emitted before the repeater is unregistered. Because the connection is queued, the
        // receiver's slot runs only after this returns.
        emit finishedRequest();
        SiteInterface::repeaterDone(this);
        return;
    }
    GuiLog::Log(GuiLog::trace) << kReplyTrace << "Post reply from " << url << " seems OK";
    // A successful reply is announced only while a receiver is connected.
    if (receiver_ != nullptr) {
        emit finishedRequest();
        SiteInterface::repeaterDone(this);
    }
}

void SiteRequestRepeater::recieverDestroyed() {
    receiver_ = nullptr;
    SiteInterface::repeaterDone(this);
    // Must come last: after the repeater is unregistered, the object deletes itself and no member
    // may be touched afterwards.
    delete this;
}
