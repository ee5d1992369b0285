#pragma once

#include "foundation/engine/TerminalsCount.h"

#include <morvqv/orvel_abi.h>

#include <QEnableSharedFromThis>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QWeakPointer>

#include <cstdint>

class DevIfc;
class DevImage;
class QTextStream;
class QWidget;

using DevIfcPtr = QSharedPointer<DevIfc>;
using DevIfcList = QList<DevIfcPtr>;
using DevIfcCreator = DevIfc* (*)(const QString& key);

// The control program's object for one record of the engine's device list.
// Each device class has a subclass, made through the factory by the class
// identifier; objects are shared as DevIfcPtr and compared by identity.
class DevIfc : public QObject, public QEnableSharedFromThis<DevIfc> {
    Q_OBJECT
public:
    explicit DevIfc(const QString& key);
    ~DevIfc() override;

    virtual QString description();
    virtual QString descriptionLine();
    virtual QString shortName();
    virtual QString name();
    virtual QString path();
    virtual QString extraText();
    virtual QString whatsThisText();
    // Stores the device's own mask; with toEngine also into its engine record.
    virtual void setStationMask(std::uint32_t mask, bool toEngine);
    virtual bool isAudioOutput();
    // Called once the enumerator has given a new object its record and fields.
    virtual void deviceConstructed();
    virtual void setActivity(bool on);
    virtual QUuid classGuid() const = 0;
    virtual DevImage* createImage(QWidget* parent, bool flag) = 0;
    virtual void childActivityChanged(bool on, DevIfcPtr child);
    virtual void childNotify();

    const QString& key() const { return key_; }
    QString hubText() const { return hubText_; }
    void setHubText(const QString& text) { hubText_ = text; }
    bool active() const { return active_; }
    bool removed() const { return removed_; }
    qulonglong state() const { return state_; }
    std::uint32_t ownStationMask() const { return ownStationMask_; }
    std::uint32_t savedStationMask() const { return savedStationMask_; }
    void setSavedStationMask(std::uint32_t mask) { savedStationMask_ = mask; }
    std::uint32_t maskSnapshot() const { return maskSnapshot_; }
    void setMaskSnapshot(std::uint32_t mask) { maskSnapshot_ = mask; }
    bool indicating() const { return indicating_; }
    std::uint32_t devAddress() const { return devAddress_; }
    DevIfcPtr parentDevice() const { return parentDevice_.toStrongRef(); }

    void setOrvelDevice(ORVEL_DEVICE* record);
    // The engine record; looked up in the engine's list by key when none is
    // stored, null when the device has none.
    ORVEL_DEVICE* orvelDevice();

    // Effective mask: what the device counts for, taking the hubs above it
    // into account.
    std::uint32_t stationMask();
    // Moves whenever the effective mask of any device may have changed (an
    // own mask, a hub link, the number of workplaces, a device gone), so that
    // what was worked out from the masks can be kept until it does.
    static quint64 masksVersion();
    static void masksMayHaveChanged();
    // While the enumerator builds a device, nothing shows it or a device
    // below it yet: its own mask and hub link change no mask anyone has seen.
    void setBeingBuilt(bool on) { beingBuilt_ = on; }
    void writeStationMaskToEngine();
    void restoreStationMask();

    DevIfcPtr toDevIfcPtr();
    bool canIndicate();
    // On: starts the device's indication; off: stops every indication, as
    // the engine does.
    bool indicate(bool on);
    static void stopIndications();
    static bool anyIndicating();

    static void registerClass(const QUuid& classGuid, DevIfcCreator creator);
    static DevIfcPtr createDevice(const QUuid& classGuid, const QString& key);
    static QString className(const QUuid& classGuid, bool translated);
    static QString standardName(const QUuid& classGuid, bool translated);
    // The general help text that every class's help ends with.
    static QString baseWhatsThisText();

    // The key a record's object carries: "{class}/" + path.
    static QString deviceKeyOf(const ORVEL_DEVICE* record);
    static QUuid classGuidOf(const ORVEL_DEVICE* record);

signals:
    void sigActivityChanged();
    void sigStateChanged();
    void sigRemoved();
    void sigNameChanged();

public slots:
    void setState(qulonglong newState);
    void setRemoved();
    void setName(QString aName);
    void setShortName(QString aName);
    void setPath(QString aPath);
    void slotTimer();
    void setParentDevice(DevIfcPtr node);
    void setDevAddress(std::uint32_t addr);
    void refreshTips();

protected:
    // "<b>class</b><br>" style help of a subclass followed by the general help.
    QString classWhatsThis(const QString& translatedHeader) const;
    void setOwnStationMask(std::uint32_t mask) {
        ownStationMask_ = mask;
        effectiveMaskChanged();
    }

private:
    void effectiveMaskChanged() {
        if (!beingBuilt_)
            masksMayHaveChanged();
    }

    QString hubText_;
    const QString key_;
    QString shortName_;
    QString path_;
    QString name_;
    bool active_ = false;
    bool removed_ = false;
    qulonglong state_ = 0;
    std::uint32_t ownStationMask_ = 0;
    std::uint32_t savedStationMask_ = 0;
    std::uint32_t maskSnapshot_ = 0;
    bool indicating_ = false;
    ORVEL_DEVICE* orvelDevice_ = nullptr;
    QWeakPointer<DevIfc> parentDevice_;
    std::uint32_t devAddress_ = 0;
    bool beingBuilt_ = false;
};

Q_DECLARE_METATYPE(DevIfcPtr)

int countBits(std::uint32_t value);

// A record's report lines, or "<ZERO dev pointer!>".
QTextStream& operator<<(QTextStream& stream, const ORVEL_DEVICE* record);
QTextStream& operator<<(QTextStream& stream, const DevIfcPtr& device);
