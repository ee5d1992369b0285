#pragma once

#include "model/DevIfc.h"

#include <morvqv/orvel_abi.h>

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <cstdint>

// The control program's mirror of the engine's device list: one device
// object per engine record, by device key.
class DevEnumerator : public QObject {
    Q_OBJECT
public:
    static DevEnumerator* instance();

    // Builds, wires and stores the object of one record; null when no device
    // class is registered for the record's class.
    DevIfcPtr createDevice(const ORVEL_DEVICE* record);
    // Lets the engine fill its list when it is still empty.
    void initOrvelDeviceListFirst();
    // First fill of the map from the engine's list.
    void initDeviceList();
    // The devices of one class (all for a null class) in key order; builds the
    // map first when needed. With collect false it only builds the map.
    DevIfcList enumDevices(const QUuid& classGuid, bool collect = true);

    // One poll of the engine: removed records are let go and freed, added
    // ones built and announced (flash true); names and outputs the engine
    // changed in place are taken over.
    void checkDevChanges();
    // Refreshes the devices' activity from their records' last activity tick.
    void checkDevActivity();
    // Whether the engine accepts the mask for the device; the device's record
    // keeps its mask. A device without a record (gone from the engine) is
    // refused.
    bool checkStationMask(DevIfc* dev, std::uint32_t mask, bool wholeConfig, bool* needReboot = nullptr);
    bool checkStationMask(const DevIfcPtr& dev, std::uint32_t mask, bool wholeConfig, bool* needReboot = nullptr) {
        return checkStationMask(dev.data(), mask, wholeConfig, needReboot);
    }
    // Why the device cannot take the mask, when the engine says: the hub
    // above it that decides its workplace. Empty otherwise; nothing is
    // written through the pointers.
    QString conflictingDevices(const DevIfcPtr& dev, std::uint32_t mask, bool* needReboot, bool wholeConfig,
                               QObject* dropPlace);
    // "[name]" of every record of the chain that has an object, one a line.
    QString conflictsText(const ORVEL_DEVICE* chain) const;
    // The report lines of every engine record, in list order.
    QStringList devicesReport(bool detailed);
    unsigned displayAdapterCount() const;

    // The masks of the last saved configuration: what the engine told each
    // record when it was found, then what each successful save stored.
    // Remembers the records' current masks as saved.
    void rememberSavedMasks();
    // Puts the last saved masks back into the records.
    void restoreSavedMasks();

    DevIfcPtr findDevice(const QString& key) const;
    DevIfcPtr deviceFor(const ORVEL_DEVICE* record) const;
    static QString deviceKey(const ORVEL_DEVICE* record);
    // Marks the device removed, takes it off its card and hub, announces it.
    void removeDevice(DevIfcPtr dev);

signals:
    // Each device built, one by one; then the whole batch of one pass (the
    // first enumeration, or one poll's additions) once, so that a view lays
    // itself out once however many devices came.
    void sigDevAdded(DevIfcPtr dev, bool flash);
    void sigDevsAdded(DevIfcList devs, bool flash);
    void sigDevRemoved(DevIfcPtr dev);
    void sigStationMaskChanged(DevIfcPtr dev, std::uint32_t newMask, bool needReboot);
    void sigStationMaskChangedDueHubAssignment(DevIfcPtr dev, std::uint32_t oldMask, std::uint32_t newMask,
                                               bool needReboot);
    void sigOpenPseudTerm(int termNo);
    void sigResolved(QString devClassGuid, QObject* dropPlace);

public slots:
    void slotStationMaskChanged(DevIfcPtr dev, std::uint32_t newMask);
    void slotStationMaskChangedDueHubAssignment(DevIfcPtr dev, std::uint32_t oldMask, std::uint32_t newMask);

private:
    DevEnumerator() = default;

    // Builds the object of a record and of the hubs above it not built yet;
    // the objects built, parents first. Each is to be announced once.
    DevIfcList buildWithParents(const ORVEL_DEVICE* record);
    void refreshChangedRecords();
    static bool canHaveActivity(const ORVEL_DEVICE* record);
    // Refreshes the activity of the indexed devices.
    void pollActivity(std::uint32_t now);

    QHash<QString, std::uint32_t> savedMasks_;
    // Objects createDevice built while a pass collects them.
    DevIfcList* built_ = nullptr;

    QMap<QString, DevIfcPtr> devices_;
    bool initialized_ = false;

    // The object of each engine record that can have activity, in list
    // order, for the activity poll, which runs ten times a second: looking
    // each record's object up by its key every time costs more than all else
    // the window does while idle. Built anew when the records or the objects
    // have changed.
    struct RecordObject {
        const ORVEL_DEVICE* record;
        DevIfcPtr dev;
    };
    QVector<RecordObject> activityIndex_;
    bool activityIndexStale_ = true;
};

// The text lines that describe one engine record in reports: none so far.
QStringList deviceInfoLines(const ORVEL_DEVICE* record);

ORVEL_DEVICE* orvelDeviceOf(const DevIfcPtr& device);
