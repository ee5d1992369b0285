#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include "proto/sitepb.pb.h"
#include "support/SiteInterfaceParams.h"

class NetworkReplyWrapper;
class SiteRequestRepeater;

// Kept on the caller's stack while it decodes a reply: when the reply turned
// out to be a duplicate, its destruction says so in the log.
struct DuplicateReplyNote {
    explicit DuplicateReplyNote(const QString& where) : where(where) {}
    ~DuplicateReplyNote();
    DuplicateReplyNote(const DuplicateReplyNote&) = delete;
    DuplicateReplyNote& operator=(const DuplicateReplyNote&) = delete;

    QString where;
    bool ignored = false;
};

// The client of the maker's web service. Requests and answers are protobuf
// envelopes packed for the wire in two AES layers: the inner one under a
// fresh random key that travels with the message, the outer one under the
// site key with its last four bytes replaced by a time stamp, with an MD5
// digest of the inner layer in between; the whole goes as hex text.
//
// The one instance lives from static initialisation to static destruction
// and keeps the repeaters of requests under way; everything else is static.
class SiteInterface : public QObject {
    Q_OBJECT
public:
    explicit SiteInterface(QObject* parent);
    ~SiteInterface() override;

    static SiteInterface& instance();

    // Fills the fields every request carries.
    static void prepareSendToSiteInfo(pb::SendToSiteInfo& info);
    // year << 16 | month << 8 | day, as the envelope's date field holds it.
    static std::uint32_t packedDate(const QDate& date);
    // True when the POST has started; the receiver's slot is then called,
    // queued, with the repeater as sender(), and deletes the repeater. False
    // (nothing sent, no call) without parameters, receiver or slot, or when
    // the envelope cannot be packed.
    static bool sendToSite(const pb::SendToSiteInfo& info, QObject* receiver, const char* slot,
                           const std::optional<SiteInterfaceParams>& params);
    // Empty on success, else a translated error text.
    static QString decodeSendToSiteReply(NetworkReplyWrapper* reply, pb::SendToSiteReply& out,
                                         DuplicateReplyNote& note);

    // The wire packing of a serialized envelope under the site key (16
    // bytes) and a clock in seconds since 1970; empty when the key is not
    // usable.
    static QByteArray packBody(const QByteArray& message, const QByteArray& siteKey, std::uint32_t clock);
    // The reverse; empty on success, else the error text, and then message
    // is empty.
    static QString unpackBody(const QByteArray& hexBody, const QByteArray& siteKey, QByteArray& message);

    static void repeaterStarted(SiteRequestRepeater* repeater);
    static void repeaterDone(SiteRequestRepeater* repeater);
    static int liveRepeaters();

    // The key shared with the web service, 32 hexadecimal digits: from
    // SITE_TAVO_KEY (read once), else the data store's "SiteInterface_siteKey",
    // else the built-in one. Never logged.
    static QString siteKey();
    static QString supportEmail();

private:
    std::set<SiteRequestRepeater*> repeaters_;
};
