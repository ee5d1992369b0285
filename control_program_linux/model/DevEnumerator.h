#pragma once

#include "model/DevIfc.h"

#include <morvqv/orvel_abi.h>

#include <QMap>
#include <QObject>
#include <QStringList>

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

    DevIfcPtr findDevice(const QString& key) const;
    DevIfcPtr deviceFor(const ORVEL_DEVICE* record) const;
    static QString deviceKey(const ORVEL_DEVICE* record);

signals:
    void sigDevAdded(DevIfcPtr dev, bool flash);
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

    QMap<QString, DevIfcPtr> devices_;
    bool initialized_ = false;
};

// The text lines that describe one engine record in reports: none so far.
QStringList deviceInfoLines(const ORVEL_DEVICE* record);

ORVEL_DEVICE* orvelDeviceOf(const DevIfcPtr& device);
