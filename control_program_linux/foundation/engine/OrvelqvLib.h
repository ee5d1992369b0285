#pragma once

#include "foundation/widgets/MsgBoxData.h"

#include <morvqv/orvel_abi.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// The control program's one way into the device engine: one virtual operation
// per engine entry point, plus a few operations of the binding's own.
class OrvelqvLib {
public:
    virtual ~OrvelqvLib() = default;

    virtual OQV_STATUS* OqvStatus() = 0;
    virtual bool EnableServices(bool enable, bool reboot) = 0;
    virtual int ApplySettings(bool* needReboot) = 0;
    virtual ORVEL_DEVICE* DeviceListFirst() = 0;
    virtual bool QueryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) = 0;
    virtual const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, std::uint32_t stationsMask,
                                                 bool* needReboot) = 0;
    virtual int IndicateDevice(const ORVEL_DEVICE* device, bool on) = 0;
    virtual ORVEL_TERMINAL* TerminalsList() = 0;
    virtual void* GetSuppInfoBuffer() = 0;
    virtual void OqvUninitialize() = 0;
    virtual std::uint32_t OqvGetTickCount() = 0;
    virtual void OqvLocalFree(void* pointer) = 0;
    virtual bool OqvInitialize(OqvAdminCallback callback) = 0;
    virtual std::int64_t OqvCallAdminI(std::uint32_t context, void* data, std::uint64_t size) = 0;
    virtual int OqvGetSetPathCaps(void* data) = 0;
    virtual bool initialize() = 0;
    virtual void shutdown() = 0;

    // The workplaces whose logind seat exists: seat0 is workplace 1, seat1
    // workplace 2 and so on.
    virtual std::uint32_t getStartedStationsMask();
    // Workplaces start with the machine on this platform, so there is nothing
    // to start here: always false.
    virtual bool StartStations(std::uint32_t mask);
    virtual std::optional<MsgBoxData> getCoreErrorMessage(bool flag);
    // The started mask in base 2, padded with '0' to the workplace count.
    virtual QString getStartedStationsMap();
    virtual void SetUIStatusI();

    bool setServiceEnabledDirect(bool enabled);

    // Where the seat names come from; logind's list unless a test replaces it.
    using SeatSource = std::function<QStringList()>;
    void setSeatSource(SeatSource source);

private:
    SeatSource seatSource_;
};
