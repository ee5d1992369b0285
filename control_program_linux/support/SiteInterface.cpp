/*
 * Turns protobuf requests into the doubly enciphered hex body, starts a repeater that posts it,
 * and later turns the reply back into a protobuf answer. sendToSite() serializes the envelope and
 * packs it with siteKey() and the current clock. It registers the new repeater with the single
 * static instance through repeaterStarted(), connects the receiver and posts. In the receiver's
 * slot, decodeSendToSiteReply() checks the network result, runs unpackBody() and parses the
 * message. repeaterDone() removes a finished repeater from the instance's set, and the instance's
 * destructor deletes any repeaters still in it.
 */
#include "support/SiteInterface.h"

#include <ctime>
#include <string>
#include <vector>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/store/ProgDataFile.h"
#include "support/NetworkWrappers.h"
#include "support/SiteCrypto.h"
#include "support/SiteRequestRepeater.h"

namespace {

// Sent as the gui_version of every request.
constexpr std::uint32_t kGuiVersion = (1u << 24) + 8;
constexpr int kBlock = 16;
constexpr int kStampSize = 4;
// The site key is 16 bytes, which is 32 hex digits after keyFromHex.
constexpr int kKeySize = 16;

const QString kBuiltInSiteKey = QStringLiteral("3fA9c41E7b20D5e86C1f9a0B4d7E2c53");
const QString kSiteKeySetting = QStringLiteral("SiteInterface_siteKey");

// Made before main; its destructor, at exit, deletes the repeaters of
// requests still under way.
SiteInterface theSiteInterface(nullptr);

void sendTrace(const char* step) { GuiLog::Log(GuiLog::trace) << "SiteInterface::sendToSite: " << step; }

void decodeTrace(const char* step) { GuiLog::Log(GuiLog::trace) << "SiteInterface::decodeSendToSiteReply: " << step; }

std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QByteArray md5(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

// The time stamp that ends every body: the three low bytes of the clock,
// lowest first, then the byte 1.
QByteArray timeStamp(std::uint32_t clock) {
    // A clock of 0x12345678 gives 0x01345678, stored as the bytes 78 56 34 01; unpackBody checks
    // for the high byte of 1.
    const std::uint32_t value = (clock & 0xFFFFFFu) + (1u << 24);
    QByteArray stamp(kStampSize, '\0');
    for (int i = 0; i < kStampSize; ++i) {
        stamp[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
    return stamp;
}

std::uint32_t readLittleEndian(const QByteArray& bytes) {
    std::uint32_t value = 0;
    // Walks from the last byte down, so byte 0 ends up least significant: 78 56 34 01 reads back
    // as 0x01345678.
    for (int i = bytes.size() - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    }
    return value;
}

// The site key with its last four bytes replaced by the body's time stamp.
QByteArray stampedKey(const QByteArray& siteKey, const QByteArray& stamp) {
    // Twelve key bytes plus the four stamp bytes keep the key at 16 bytes, so the AES-128 variant
    // is chosen. Each second's clock gives a different outer key.
    return siteKey.left(kKeySize - kStampSize) + stamp;
}

bool isSiteKeyText(const QString& text) {
    // Anchored at both ends, so only exactly 32 hex digits in either case match.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return pattern.match(text).hasMatch();
}

const QString& siteKeyFromEnvironment() {
    // A function-local static, so the variable is read on the first call only; later changes to
    // the environment are not seen.
    static const QString key = qEnvironmentVariable("SITE_TAVO_KEY");
    return key;
}

}  // namespace

// Only writes to the log when decodeSendToSiteReply set ignored; otherwise destruction is silent.
DuplicateReplyNote::~DuplicateReplyNote() {
    if (ignored) {
        GuiLog::Log(GuiLog::debug) << "decodeSendToSiteReply ignored result in " << where;
    }
}

SiteInterface::SiteInterface(QObject* parent) : QObject(parent) {}

SiteInterface::~SiteInterface() {
    // The loop runs over a local set, so anything a deletion does to repeaters_ cannot upset it.
    // clear() leaves the moved-from member empty.
    const std::set<SiteRequestRepeater*> left = std::move(repeaters_);
    repeaters_.clear();
    for (SiteRequestRepeater* repeater : left) {
        delete repeater;
    }
}

SiteInterface& SiteInterface::instance() { return theSiteInterface; }

std::uint32_t SiteInterface::packedDate(const QDate& date) {
    // Each field is shifted into its own byte range, with the year in the top half.
    return (static_cast<std::uint32_t>(date.year()) << 16) + (static_cast<std::uint32_t>(date.month()) << 8) +
           static_cast<std::uint32_t>(date.day());
}

void SiteInterface::prepareSendToSiteInfo(pb::SendToSiteInfo& info) {
    // The engine status may be missing; the terminal then goes out as 0 and the core version as an
    // empty string.
    const OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    info.set_terminal(status != nullptr ? static_cast<std::uint32_t>(status->TerminalNumber) : 0);
    info.set_date(packedDate(QDate::currentDate()));
    pb::Versions* versions = info.mutable_versions();
    versions->set_gui_version(kGuiVersion);
    const char* coreVersion = status != nullptr ? status->VersionText : nullptr;
    versions->set_core_version(coreVersion != nullptr ? toUtf8(QString::fromLatin1(coreVersion)) : std::string());
    versions->set_build_string(toUtf8(MiscUtils::platformName()));
    {
        // The braces limit this settings handle to the locale read; "en" is used when no locale is
        // stored.
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        info.set_lang(toUtf8(GuiDataStore::value(settings, QStringLiteral("locale"), QStringLiteral("en")).toString()));
    }
    info.set_brand(toUtf8(Brand::brandNameUpper()));
    // A new UUID on every call, so each prepared envelope carries its own request id.
    info.set_request_unique_id(toUtf8(QUuid::createUuid().toString()));
    const ProgDataFile record;
    // Reports the thanks data version the local program data record holds.
    info.mutable_get_thanks()->set_have_version(static_cast<std::uint32_t>(record.thanksDataVersion()));
}

QByteArray SiteInterface::packBody(const QByteArray& message, const QByteArray& siteKey, std::uint32_t clock) {
    // Checked up front because stampedKey relies on 12 key bytes before the stamp.
    if (siteKey.size() != kKeySize) {
        return {};
    }
    // A 10-byte message gives an inner layer of 32 bytes and a middle of 64 (inner, key, digest).
    // The outer layer is then 96 bytes, plus the 4-byte stamp makes 100 bytes, or 200 hex
    // characters.
    const QByteArray innerKey = QUuid::createUuid().toRfc4122();
    const QByteArray inner = SiteCrypto::encrypt(message, innerKey);
    QByteArray middle = inner + innerKey;
    middle += md5(middle);
    const QByteArray stamp = timeStamp(clock);
    const QByteArray outer = SiteCrypto::encrypt(middle, stampedKey(siteKey, stamp));
    // encrypt() reports failure only by returning empty, so both layers are checked after the
    // fact.
    if (inner.isEmpty() || outer.isEmpty()) {
        return {};
    }
    return (outer + stamp).toHex();
}

QString SiteInterface::unpackBody(const QByteArray& hexBody, const QByteArray& siteKey, QByteArray& message) {
    message.clear();
    QByteArray body = QByteArray::fromHex(hexBody);
    // A body no longer than the stamp has no cipher text to decipher.
    if (body.size() <= kStampSize) {
        return tr("Corrupted site reply.Error 0");
    }
    decodeTrace("2");
    const QByteArray stamp = body.right(kStampSize);
    // The high stamp byte must be 1, as timeStamp() writes it.
    if ((readLittleEndian(stamp) >> 24) != 1) {
        return tr("Corrupted site reply.Error 1");
    }
    decodeTrace("3");
    body.chop(kStampSize);
    // The outer key is rebuilt from the reply's own stamp, so the client and service clocks need
    // not agree.
    QByteArray middle = SiteCrypto::decrypt(body, stampedKey(siteKey, stamp));
    decodeTrace("4");
    // The middle layer must be longer than its 16-byte MD5 digest, otherwise nothing remains to
    // check.
    if (middle.size() <= kBlock) {
        return tr("Corrupted site reply.Error 2");
    }
    decodeTrace("5");
    const QByteArray digest = middle.right(kBlock);
    middle.chop(kBlock);
    // The digest covers the inner layer together with its key, just as packBody computed it.
    if (md5(middle) != digest) {
        return tr("Corrupted site reply.Error 3");
    }
    decodeTrace("6");
    if (middle.size() <= kBlock) {
        return tr("Corrupted site reply.Error 4");
    }
    decodeTrace("7");
    // The inner key takes the last block of what remains after the digest is removed.
    const QByteArray innerKey = middle.right(kBlock);
    middle.chop(kBlock);
    // There is no check past the digest here; ParseFromArray in decodeSendToSiteReply judges the
    // result.
    message = SiteCrypto::decrypt(middle, innerKey);
    return {};
}

bool SiteInterface::sendToSite(const pb::SendToSiteInfo& info, QObject* receiver, const char* slot,
                               const std::optional<SiteInterfaceParams>& params) {
    sendTrace("0");
    // Each of these cases returns before anything is built or sent, so no repeater exists and the
    // slot is never called.
    if (!params || receiver == nullptr || slot == nullptr) {
        return false;
    }
    sendTrace("1");
    std::string serialized;
    if (!info.SerializeToString(&serialized)) {
        return false;
    }
    sendTrace("2");
    // Built as the defaults always were; the request goes by the caller's
    // parameters.
    SiteInterfaceParams::defaults();
    sendTrace("3");
    // The clock is the current time in seconds, cut to 32 bits; timeStamp then keeps its low three
    // bytes.
    const QByteArray body = packBody(QByteArray::fromStdString(serialized), SiteCrypto::keyFromHex(siteKey()),
                                     static_cast<std::uint32_t>(std::time(nullptr)));
    if (body.isEmpty()) {
        GuiLog::Log(GuiLog::error) << "SiteInterface::sendToSite: the envelope could not be packed";
        return false;
    }
    sendTrace("4");
    // The repeater has no Qt parent. Registering it in the instance's set lets the instance's
    // destructor delete it if the receiver's slot never ran.
    auto* repeater = new SiteRequestRepeater(nullptr, *params);
    repeaterStarted(repeater);
    sendTrace("5");
    repeater->requestData = body;
    sendTrace("6");
    // The receiver is connected before the post starts, so finishedRequest always has somewhere to
    // go.
    repeater->connectToReceiver(receiver, slot);
    sendTrace("7");
    repeater->resendRequest();
    sendTrace("8");
    sendTrace("9");
    return true;
}

QString SiteInterface::decodeSendToSiteReply(NetworkReplyWrapper* reply, pb::SendToSiteReply& out,
                                             DuplicateReplyNote& note) {
    decodeTrace("0_0");
    QString error;
    if (reply == nullptr) {
        error = tr("Internal error: null site reply");
    } else {
        decodeTrace("0_1");
        // The status is read before the branches so it can be added to whichever error arises.
        const int status = reply->httpStatus();
        // Qt reports an HTTP status of 400 and above as an error too: whatever
        // body came with it, the service did not take the request, so it is
        // never decoded into an answer.
        if (reply->error() != 0) {
            error = tr("\nCheck your internet connection and retry, please. If this error repeats permanently ask "
                       "the $(BRANDUP) support team for the help.");
        } else {
            decodeTrace("1");
            QByteArray message;
            // The reply body is the same hex envelope that packBody produces.
            error = unpackBody(reply->replyData(), SiteCrypto::keyFromHex(siteKey()), message);
            if (error.isEmpty()) {
                decodeTrace("8");
                if (!out.ParseFromArray(message.constData(), message.size())) {
                    error = tr("ERROR: Can't parse response");
                }
            }
        }
        // A status of 0 or less means no HTTP answer came back, so nothing is added.
        if (!error.isEmpty() && status > 0) {
            error += tr("\nThe support service answered HTTP %1.").arg(status);
        }
    }
    // Set only on success when the service both sent the field and set it to true; the note's
    // destructor writes the log line.
    note.ignored = error.isEmpty() && out.has_duplicated_request() && out.duplicated_request();
    GuiLog::Log(GuiLog::trace) << "SiteInterface::decodeSendToSiteReply: " << "9. errMsg=" << error;
    return error;
}

void SiteInterface::repeaterStarted(SiteRequestRepeater* repeater) {
    // Goes through instance() so these static functions reach the one set the static object owns.
    std::set<SiteRequestRepeater*>& live = instance().repeaters_;
    live.insert(repeater);
    GuiLog::Log(GuiLog::debug) << "SiteInterface::repeaterStarted RepeterRefCount=" << static_cast<int>(live.size());
}

void SiteInterface::repeaterDone(SiteRequestRepeater* repeater) {
    std::set<SiteRequestRepeater*>& live = instance().repeaters_;
    live.erase(repeater);
    GuiLog::Log(GuiLog::debug) << "SiteInterface::repeaterDone RepeterRefCount=" << static_cast<int>(live.size());
}

int SiteInterface::liveRepeaters() { return static_cast<int>(instance().repeaters_.size()); }

// Tried in order of environment, data store, built-in. A value that is present but malformed is
// warned about and skipped: with SITE_TAVO_KEY set to "abc", the stored key is tried next.
QString SiteInterface::siteKey() {
    const QString& fromEnvironment = siteKeyFromEnvironment();
    if (!fromEnvironment.isEmpty()) {
        if (isSiteKeyText(fromEnvironment)) {
            return fromEnvironment;
        }
        GuiLog::Log(GuiLog::warning) << "SiteInterface::siteKey: SITE_TAVO_KEY is not 32 hexadecimal digits; not used";
    }
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    const QString stored = GuiDataStore::value(settings, kSiteKeySetting, QString()).toString();
    if (!stored.isEmpty()) {
        if (isSiteKeyText(stored)) {
            return stored;
        }
        GuiLog::Log(GuiLog::warning) << "SiteInterface::siteKey: the stored " << kSiteKeySetting
                                     << " is not 32 hexadecimal digits; not used";
    }
    return kBuiltInSiteKey;
}

QString SiteInterface::supportEmail() { return Brand::supportEmail(); }
