#pragma once

#include "model/DevIfc.h"
#include "model/VideoCard.h"

#include <cstdint>

// A monitor on a video output; it may be forced onto another output of its
// card, which its output's name then shows.
class MonitorIfc : public DevIfc {
    Q_OBJECT
public:
    explicit MonitorIfc(const QString& key);
    ~MonitorIfc() override;

    static DevIfc* create(const QString& key);

    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;

    VideoCardPtr videoCard() const { return videoCard_; }
    void setVideoCard(VideoCardPtr card) { videoCard_ = std::move(card); }
    std::uint16_t displayIndex() const { return displayIndex_; }
    std::uint16_t forcedIndex() const { return forcedIndex_; }
    // Where the monitor stands among the monitors of its card; the engine's
    // record says, and an engine that does not order them leaves 0.
    std::uint32_t orderKey() const { return orderKey_; }
    void setOrderKey(std::uint32_t key) { orderKey_ = key; }
    // Both let the card name its outputs again.
    void setDisplayIndex(std::uint16_t index);
    void setForcedDisplayIndex(std::uint16_t index);

private:
    VideoCardPtr videoCard_;
    std::uint16_t displayIndex_ = 0;
    std::uint16_t forcedIndex_ = 0;
    std::uint32_t orderKey_ = 0;
};
