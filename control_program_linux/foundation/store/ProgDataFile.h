#pragma once

#include <cstdint>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "proto/guipb.pb.h"

// The proxy configuration in the plain form the site client uses.
struct ProxyConfig {
    int ptype = 0;  // a guipb::ProxyType value
    QString host;
    std::uint16_t port = 0;
    QString user;
    QString password;

    bool operator==(const ProxyConfig& o) const {
        return ptype == o.ptype && host == o.host && port == o.port && user == o.user && password == o.password;
    }
};

// The control program's persistent record, kept in the context file of the
// data store. Made on the stack: construction reads the file, destruction
// writes it back when something was changed.
//
// Saving is a read-modify-write under the cross-process mutex: the file is
// read again and only the fields this record changed are put into it, so two
// programs that change different fields keep each other's changes.
class ProgDataFile : public QObject {
public:
    explicit ProgDataFile(QObject* parent = nullptr);
    // A record over the given bytes that never saves.
    explicit ProgDataFile(const QByteArray& image, QObject* parent = nullptr);
    ~ProgDataFile() override;

    // Reads the context file. A read that fails leaves the record empty and
    // keeps it from ever being saved over the file it could not read.
    void loadFromStore();
    void load(const QByteArray& image);
    // Writes the record; false (and a log record) when it was not written.
    bool save();

    // The message itself, for the fields without functions of their own
    // (start_on_first_logon, gui_start_state, log_mask). A writer calls
    // setChanged().
    guipb::LocalDeactData& message() { return message_; }
    const guipb::LocalDeactData& message() const { return message_; }
    bool isChanged() const { return changed_; }
    void setChanged() { changed_ = true; }
    bool readFailed() const { return readFailed_; }

    void setTerminalName(int workplace, const QString& name);
    QString getTerminalName(int workplace) const;

    ProxyConfig getProxySettings() const;
    void setProxySettings(const ProxyConfig& config);

    QStringList getWhiteListUrls() const;
    void setWhiteListUrls(const QStringList& urls);
    // Moves the entry of the UI language to the front and strips the
    // language prefixes ("ru::URL" becomes "URL").
    static void localizeUrls(QStringList& urls);

    QString getWikiLangs() const;
    void setWikiLangs(const QString& langs);

    QString getThanksText(const QString& language) const;
    int thanksDataVersion() const;
    void setThanksData(const guipb::ThanksReply& reply);

    QString lastCoreError(int index) const;
    void addLastCoreError(const QString& text);

    void ensureSingleUserWarningData();
    bool getSingleUserWarningData(int workplace, guipb::SingleUserWarningData& out);
    bool setSingleUserWarningData(int workplace, const guipb::SingleUserWarningData& data);

private:
    bool readOnly_;
    bool changed_ = false;
    bool readFailed_ = false;
    guipb::LocalDeactData message_;
    // The message as it was read, to tell which fields this record changed.
    guipb::LocalDeactData loaded_;
    // The image read was in good form: header, filler, and a message that
    // parses or none.
    bool loadedInGoodForm_ = false;
};

ProxyConfig loadProxySettings();
void saveProxySettings(const ProxyConfig& config);
QStringList lastCoreErrors();
void addCoreError(const QString& error);
