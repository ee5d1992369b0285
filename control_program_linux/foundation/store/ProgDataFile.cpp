/*
 * Keeps the control program's persistent record (a guipb::LocalDeactData) in the context file and
 * gives typed access to its fields. A record reads the file when it is constructed; unless it was
 * built from a given image, its destructor saves it when it has changed. Saving takes the
 * cross-process mutex, reads the file again, keeps a damaged file aside, and merges into the
 * file's current contents only the fields this record changed since it loaded them. This lets two
 * processes that change different fields keep both changes. The free functions at the end each
 * make a temporary record, read or change one thing, and leave the write to the destructor.
 */
#include "foundation/store/ProgDataFile.h"

#include <cstdlib>
#include <string>

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include "foundation/store/GuiDataStore.h"
#include "foundation/store/RecordFields.h"
#include "foundation/log/GuiLog.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/service/MorvSvcGlobalMutexGuard.h"
#include "foundation/engine/TerminalsCount.h"
#include "foundation/brand/SiteUrl.h"

namespace {

// The file image: two zero bytes, 16 filler bytes that carry nothing, then
// the message in the wire encoding.
constexpr int kHeaderSize = 2;
constexpr int kFillerSize = 16;
// The message starts at byte 18, so an image of 2 to 18 bytes with a sound header holds no fields.
constexpr int kMessageOffset = kHeaderSize + kFillerSize;

// See addCoreError for how the list is cut to this size.
constexpr int kCoreErrorsKept = 20;

const QString kDefaultWikiLangs = QStringLiteral("ar;cs;de;en;es;fa;fr;hi;id;it;pl;pt;ru;zh;zh-tw");
const QString kRelayPage = QStringLiteral("https://relay.example.invalid/tositetavo.php");
const QString kIndonesianDealer = QStringLiteral("https://dealer-id.example.invalid");
const QString kIndonesianThanks = QStringLiteral(
    "<html><body><br/><em>Terima kasih kepada dealer kami <a href=\"%1/\"> %1 </a>yang telah membantu kami "
    "menerjemahkan tampilan antarmuka berbahasa Indonesia.</em><br/></body></html>");

enum class ImageKind {
    Absent,   // no bytes: the file does not exist (or is empty)
    Empty,    // header and at most the filler: a sound record without fields
    Message,  // header, filler and a message that parses
    Damaged,  // anything else
};

// `out` is cleared on every path, so a Damaged result never leaves partly parsed fields behind.
// For example, a single byte "\0" is Damaged, and ten bytes starting with two zero bytes are
// Empty.
ImageKind parseImage(const QByteArray& image, guipb::LocalDeactData& out) {
    out.Clear();
    if (image.isEmpty()) {
        return ImageKind::Absent;
    }
    if (image.size() < kHeaderSize || image[0] != '\0' || image[1] != '\0') {
        return ImageKind::Damaged;
    }
    if (image.size() <= kMessageOffset) {
        return ImageKind::Empty;
    }
    // Protobuf can leave fields set by a failed parse, hence the second Clear.
    if (!out.ParseFromArray(image.constData() + kMessageOffset, image.size() - kMessageOffset)) {
        out.Clear();
        return ImageKind::Damaged;
    }
    return ImageKind::Message;
}

QByteArray makeImage(const guipb::LocalDeactData& message) {
    QByteArray image(kHeaderSize, '\0');
    // toRfc4122 gives 16 bytes, exactly the filler, from a new random UUID each time, so two
    // writes of the same message produce different bytes.
    image += QUuid::createUuid().toRfc4122();
    const std::string wire = message.SerializeAsString();
    image.append(wire.data(), static_cast<int>(wire.size()));
    return image;
}

// Whether `now` holds what `before` held: records alike, presence included,
// serialize alike (the record has no maps).
bool sameRecord(const guipb::LocalDeactData& now, const guipb::LocalDeactData& before) {
    return now.SerializeAsString() == before.SerializeAsString();
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// Stored addresses came from the site; one that would send requests in the
// clear over the network, or anywhere but to a web page, is not used.
void dropUnsafeUrls(QStringList& urls) {
    // erase returns the element that follows, so the loop advances only when it keeps an element.
    for (auto it = urls.begin(); it != urls.end();) {
        if (isAllowedSiteUrl(*it)) {
            ++it;
            continue;
        }
        GuiLog::Log(GuiLog::warning) << "ProgDataFile::getWhiteListUrls: not used, neither https nor loopback: "
                                     << *it;
        it = urls.erase(it);
    }
}

void logSaveFailure(const QString& why) {
    GuiLog::Log(GuiLog::error) << "ProgDataFile: the record was not saved: " << why;
}

}  // namespace

// The read goes through the service, which may trigger a password prompt at construction.
ProgDataFile::ProgDataFile(QObject* parent) : QObject(parent), readOnly_(false) { loadFromStore(); }

// Read-only: `save` refuses and the destructor writes nothing, whatever the setters change.
ProgDataFile::ProgDataFile(const QByteArray& image, QObject* parent) : QObject(parent), readOnly_(true) {
    load(image);
}

ProgDataFile::~ProgDataFile() {
    // A failed save is only logged; the destructor can't report it.
    if (changed_ && !readOnly_) {
        save();
    }
}

void ProgDataFile::loadFromStore() {
    QByteArray image;
    const QString error = GuiDataStore::readContextFile(image);
    // readFailed_ makes every later save refuse, so a record that couldn't be read is never
    // written over.
    if (!error.isEmpty()) {
        message_.Clear();
        loaded_.Clear();
        changed_ = false;
        readFailed_ = true;
        GuiLog::Log(GuiLog::warning) << "ProgDataFile: can't read the context file: " << error;
        return;
    }
    readFailed_ = false;
    // A missing file reads as no bytes, giving an Absent image: nothing is marked changed.
    load(image);
}

void ProgDataFile::load(const QByteArray& image) {
    // For example, an image of two zero bytes and 16 filler bytes followed by bytes that don't
    // parse is Damaged with a sound header, so it is marked changed and written again. An image
    // that starts "XY" is Damaged but isn't marked changed.
    const ImageKind kind = parseImage(image, message_);
    // A file without fields or one that does not parse is written again in good form.
    changed_ = image.size() >= kHeaderSize && image[0] == '\0' && image[1] == '\0' &&
               (kind == ImageKind::Empty || kind == ImageKind::Damaged);
    // loaded_ is the baseline that `save` compares against to find this record's own changes.
    loaded_ = message_;
    // An Empty image shorter than 18 bytes isn't in good form, so `save` rewrites it even when no
    // field changed.
    loadedInGoodForm_ = image.size() >= kMessageOffset && (kind == ImageKind::Empty || kind == ImageKind::Message);
}

bool ProgDataFile::save() {
    if (readOnly_) {
        return false;
    }
    if (readFailed_) {
        // What this record holds is not what the file holds: writing it would
        // erase a record that could merely not be read.
        logSaveFailure(QStringLiteral("the context file could not be read"));
        return false;
    }
    // A record without fields is marked changed at every load. When no field
    // changed and the file was in good form, there is nothing to write: the
    // file is neither read again nor written at every construction.
    if (loadedInGoodForm_ && sameRecord(message_, loaded_)) {
        changed_ = false;
        return true;
    }
    // The mutex is held from here to the return, covering the re-read, the merge and the write.
    MorvSvcGlobalMutexToken token;
    int code = 0;
    QString error = MorvSvcGlobalMutexGuard(token, code);
    if (!error.isEmpty()) {
        logSaveFailure(error);
        return false;
    }
    // The file is read again so that changes other processes made since this record loaded are
    // kept.
    QByteArray current;
    error = GuiDataStore::readContextFile(current);
    if (!error.isEmpty()) {
        logSaveFailure(error);
        return false;
    }
    guipb::LocalDeactData merged;
    // Here parseImage has cleared `merged` for a Damaged file, and an Absent file also leaves it
    // empty, so in both cases the changes merge into an empty record.
    if (parseImage(current, merged) == ImageKind::Damaged) {
        error = GuiDataStore::keepDamagedContextFile(current);
        if (!error.isEmpty()) {
            logSaveFailure(QStringLiteral("the damaged context file could not be kept aside: ") + error);
            return false;
        }
        GuiLog::Log(GuiLog::warning) << "ProgDataFile: the damaged context file was kept aside as "
                                     << GuiDataStore::contextFilePath() << ".bad";
    }
    // Only the fields this record changed replace what the file holds now.
    std::string wire;
    // The inputs are the file as it is now, this record, and its baseline at load. If the merge or
    // the re-parse fails, the file is left untouched.
    if (!replaceChangedFields(merged.SerializeAsString(), message_.SerializeAsString(), loaded_.SerializeAsString(),
                              wire) ||
        !merged.ParseFromString(wire)) {
        logSaveFailure(QStringLiteral("the record's changes could not be merged into the context file"));
        return false;
    }

    error = GuiDataStore::writeContextFile(makeImage(merged), &code);
    if (!error.isEmpty()) {
        logSaveFailure(error);
        return false;
    }
    // The merged record becomes the new baseline, so a second save with no further change writes
    // nothing.
    message_ = merged;
    loaded_ = merged;
    changed_ = false;
    return true;
}

// The record is marked changed even when the name is already the same; `save` then finds nothing
// to write. A negative workplace wraps, so -1 is stored as 4294967295.
void ProgDataFile::setTerminalName(int workplace, const QString& name) {
    const std::string text = toUtf8(name);
    const auto number = static_cast<std::uint32_t>(workplace);
    changed_ = true;
    // The first entry with this number is updated; otherwise a new entry is appended.
    for (guipb::TerminalName& entry : *message_.mutable_terminal_names()) {
        if (entry.t_numer() == number) {
            entry.set_t_name(text);
            return;
        }
    }
    guipb::TerminalName* entry = message_.add_terminal_names();
    entry->set_t_numer(number);
    entry->set_t_name(text);
}

QString ProgDataFile::getTerminalName(int workplace) const {
    for (const guipb::TerminalName& entry : message_.terminal_names()) {
        if (entry.t_numer() == static_cast<std::uint32_t>(workplace)) {
            return fromUtf8(entry.t_name());
        }
    }
    return {};
}

ProxyConfig ProgDataFile::getProxySettings() const {
    ProxyConfig config;
    if (!message_.has_proxy_settings()) {
        return config;
    }
    const guipb::ProxySettings& stored = message_.proxy_settings();
    config.ptype = stored.ptype();
    config.host = fromUtf8(stored.host());
    // Only the low 16 bits are kept: a stored port of 70000 reads as 4464.
    config.port = static_cast<std::uint16_t>(stored.port() & 0xFFFFu);
    config.user = fromUtf8(stored.user());
    config.password = fromUtf8(stored.password());
    return config;
}

// The values are stored as given, so a user name or password can be cleared.
void ProgDataFile::setProxySettings(const ProxyConfig& config) {
    changed_ = true;
    // A default config clears the field, so has_proxy_settings() is false and getProxySettings
    // returns a default config.
    if (config == ProxyConfig()) {
        message_.clear_proxy_settings();
        return;
    }
    guipb::ProxySettings* stored = message_.mutable_proxy_settings();
    stored->Clear();
    // A proxy type that the enum doesn't know is stored as NO_PROXY.
    stored->set_ptype(guipb::ProxyType_IsValid(config.ptype) ? static_cast<guipb::ProxyType>(config.ptype)
                                                             : guipb::NO_PROXY);
    stored->set_host(toUtf8(config.host));
    stored->set_port(config.port);
    stored->set_user(toUtf8(config.user));
    stored->set_password(toUtf8(config.password));
}

QStringList ProgDataFile::getWhiteListUrls() const {
    static const QRegularExpression mainEntry(QStringLiteral("^main([^:]*)::"));
    QStringList plain;
    QStringList main;
    for (const std::string& entry : message_.white_list_urls()) {
        const QString url = fromUtf8(entry).trimmed();
        if (url.isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch match = mainEntry.match(url);
        if (!match.hasMatch()) {
            plain.append(url);
        } else {
            // "mainLANG::URL" keeps "LANG::URL" for the localization below.
            main.append(url.mid(match.captured(1).isEmpty() ? 6 : 4));
        }
    }
    localizeUrls(plain);
    dropUnsafeUrls(plain);
    if (plain.isEmpty()) {
        // The relay page is used only when no plain address survives the filtering.
        plain.append(kRelayPage);
    }
    if (!main.isEmpty()) {
        localizeUrls(main);
        dropUnsafeUrls(main);
    }
    bool overridden = false;
    const QString site = siteUrl(&overridden);
    // When the site address is overridden and SITE_TAVO_URL_ONLY is a non-zero integer, that
    // address alone is returned. Otherwise it goes first among the main entries.
    if (overridden) {
        bool ok = false;
        const int only = qEnvironmentVariable("SITE_TAVO_URL_ONLY").toInt(&ok, 10);
        if (ok && only != 0) {
            return {site};
        }
        main.prepend(site);
    } else if (main.isEmpty()) {
        main.append(site);
    }
    // Main entries come before plain ones; removeDuplicates keeps the first copy of each.
    QStringList result = main + plain;
    result.removeDuplicates();
    // The mask is checked first, so nothing is logged per address when debug output is off.
    if ((GuiLog::logMask() & GuiLog::debug) != 0) {
        for (const QString& url : result) {
            GuiLog::Log(GuiLog::debug) << "ProgDataFile::getWhiteListUrls: " << "WhileListUrl: " << url;
        }
    }
    return result;
}

void ProgDataFile::setWhiteListUrls(const QStringList& urls) {
    message_.clear_white_list_urls();
    for (const QString& url : urls) {
        message_.add_white_list_urls(toUtf8(url));
    }
    changed_ = true;
}

// Each "LANG::URL" is reduced to its URL, and an entry whose language matches the full locale or
// its first two letters is swapped to the front. For example, with locale "pt_br", ["en::A",
// "pt::B"] becomes ["B", "A"]. Because each later match swaps again, the last matching entry ends
// up first. Anything after a second "::" is dropped.
void ProgDataFile::localizeUrls(QStringList& urls) {
    const QString locale = MiscUtils::currentLocale().toLower();
    const QString locale2 = locale.left(2);
    for (int i = 0; i < urls.size(); ++i) {
        const QStringList parts = urls[i].split(QStringLiteral("::"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() < 2) {
            continue;
        }
        const QString lang = parts[0].toLower();
        urls[i] = parts[1];
        if ((lang == locale || lang.left(2) == locale2) && i > 0) {
            urls.swapItemsAt(0, i);
        }
    }
}

QString ProgDataFile::getWikiLangs() const {
    if (message_.has_wiki_langs()) {
        // A stored value that is blank after trimming counts as unset.
        const QString langs = fromUtf8(message_.wiki_langs()).trimmed();
        if (!langs.isEmpty()) {
            return langs;
        }
    }
    return kDefaultWikiLangs;
}

void ProgDataFile::setWikiLangs(const QString& langs) {
    message_.set_wiki_langs(toUtf8(langs));
    changed_ = true;
}

QString ProgDataFile::getThanksText(const QString& language) const {
    const QString lang = language.trimmed().toLower();
    // Fewer than two letters can't be matched against any item.
    if (lang.size() < 2) {
        return {};
    }
    const QString lang2 = lang.left(2);
    QString text;
    if (message_.has_thanks_data()) {
        for (const guipb::ThanksReplyItem& item : message_.thanks_data().items()) {
            const QString itemLang = fromUtf8(item.language()).trimmed().toLower();
            // Chinese comes in two scripts, told apart by the whole code.
            const bool matches = lang.startsWith(itemLang.left(2)) && (lang2 != QLatin1String("zh") || lang == itemLang);
            if (matches) {
                text = fromUtf8(item.text());
                break;
            }
        }
    }
    // The built-in Indonesian text is used only when no stored item matched.
    if (text.isEmpty() && lang2 == QLatin1String("id")) {
        text = kIndonesianThanks.arg(kIndonesianDealer);
    }
    return text;
}

int ProgDataFile::thanksDataVersion() const {
    return message_.has_thanks_data() ? static_cast<int>(message_.thanks_data().version()) : 0;
}

void ProgDataFile::setThanksData(const guipb::ThanksReply& reply) {
    *message_.mutable_thanks_data() = reply;
    changed_ = true;
}

QString ProgDataFile::lastCoreError(int index) const {
    // An index out of range gives an empty text, not a failure.
    if (index < 0 || index >= message_.last_orvel_core_errors_size()) {
        return {};
    }
    return fromUtf8(message_.last_orvel_core_errors(index));
}

void ProgDataFile::addLastCoreError(const QString& text) {
    // Empty text is ignored and doesn't mark the record changed.
    if (text.isEmpty()) {
        return;
    }
    message_.add_last_orvel_core_errors(toUtf8(text));
    changed_ = true;
}

void ProgDataFile::ensureSingleUserWarningData() {
    // The list only grows, up to terminalsCount() entries. Because this adds entries, a getter can
    // mark the record changed and so make the destructor save it.
    while (message_.single_user_warning_data_size() < terminalsCount()) {
        guipb::SingleUserWarningData* entry = message_.add_single_user_warning_data();
        entry->set_dont_show_message(false);
        entry->set_counter(0);
        entry->set_last_message_time(0);
        changed_ = true;
    }
}

bool ProgDataFile::getSingleUserWarningData(int workplace, guipb::SingleUserWarningData& out) {
    out.Clear();
    if (workplace < 1 || workplace > terminalsCount()) {
        return false;
    }
    ensureSingleUserWarningData();
    // Workplaces are numbered from 1: workplace 1 is entry 0.
    out = message_.single_user_warning_data(workplace - 1);
    return true;
}

bool ProgDataFile::setSingleUserWarningData(int workplace, const guipb::SingleUserWarningData& data) {
    if (workplace < 1 || workplace > terminalsCount()) {
        return false;
    }
    ensureSingleUserWarningData();
    *message_.mutable_single_user_warning_data(workplace - 1) = data;
    changed_ = true;
    return true;
}

// The temporary's destructor may still write, for example when the load found a file without
// fields.
ProxyConfig loadProxySettings() { return ProgDataFile().getProxySettings(); }

void saveProxySettings(const ProxyConfig& config) {
    // The write happens in the destructor at the end of this scope.
    ProgDataFile record;
    record.setProxySettings(config);
}

QStringList lastCoreErrors() {
    // Even a const record saves in its destructor when its load marked it changed.
    const ProgDataFile record;
    QStringList errors;
    for (const std::string& error : record.message().last_orvel_core_errors()) {
        errors.append(fromUtf8(error));
    }
    return errors;
}

void addCoreError(const QString& error) {
    ProgDataFile record;
    auto* errors = record.message().mutable_last_orvel_core_errors();
    // With 25 stored errors, DeleteSubrange(0, 5) drops the 5 oldest and leaves 20; the new error
    // then makes 21.
    if (errors->size() >= kCoreErrorsKept) {
        errors->DeleteSubrange(0, errors->size() - kCoreErrorsKept);
        // setChanged is needed because the list was changed through message() and not through a
        // setter.
        record.setChanged();
    }
    // The time is UTC in day/month/year order, so entries from different time zones compare alike.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    record.addLastCoreError(QStringLiteral("UTC time=%1 Error=%2").arg(now, error));
}
