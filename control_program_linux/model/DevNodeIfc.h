#pragma once

#include "model/DevIfc.h"

#include <QSet>
#include <QUuid>

#include <cstdint>

// USB version in the descriptor's BCD form; the high byte is the major version.
using USB_HUB_TYPE = std::uint16_t;

// A USB hub: it keeps the devices plugged into it in port order, and its
// workplace assignment takes the devices below it along.
class DevNodeIfc : public DevIfc {
    Q_OBJECT
public:
    explicit DevNodeIfc(const QString& key);
    ~DevNodeIfc() override;

    static DevIfc* create(const QString& key);

    QString description() override;
    QString whatsThisText() override;
    void setStationMask(std::uint32_t mask, bool toEngine) override;
    void deviceConstructed() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;
    void childActivityChanged(bool on, DevIfcPtr child) override;

    std::uint32_t numOfPorts() const { return numOfPorts_; }
    DevIfcList children() const { return children_; }
    QUuid containerId() const { return containerId_; }
    USB_HUB_TYPE hubType() const { return hubType_; }
    int videoHubKind() const { return videoHubKind_; }
    std::uint16_t vendorId();
    std::uint16_t productId();

    void setNumOfPorts(std::uint32_t count);
    void setHubType(USB_HUB_TYPE type);
    void setContainerId(const QUuid& id);
    void setVideoHubKind(int kind);

    // The hubs of the same physical device with the given type, this one
    // included when its type matches; empty without a container identifier.
    DevIfcList sameContainerHubs(USB_HUB_TYPE type);

signals:
    void sigNumOfPortsChanged(uint oldNum, uint newNum);
    void sigDeviceInserted(DevIfcPtr dev, int idxBefore);
    void sigDeviceRemoved(DevIfcPtr dev, int idxAt);
    void sigHubTypeChanged(USB_HUB_TYPE before, USB_HUB_TYPE after);
    void sigPCplus1Found();
    void sigImageChangeRequired();

public slots:
    void addChildDevice(DevIfcPtr child);
    void removeChildDevice(DevIfcPtr child);

private:
    // Every device below the hub, depth first in port order, parents before
    // the devices below them.
    DevIfcList descendants() const;

    std::uint32_t numOfPorts_ = 0;
    DevIfcList children_;
    // The devices plugged into the hub that are in use now; only compared.
    QSet<const DevIfc*> activeChildren_;
    QUuid containerId_;
    USB_HUB_TYPE hubType_ = 0x200;
    int videoHubKind_ = 0;
};
