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
    // Both let the card name its outputs again.
    void setDisplayIndex(std::uint16_t index);
    void setForcedDisplayIndex(std::uint16_t index);

private:
    VideoCardPtr videoCard_;
    std::uint16_t displayIndex_ = 0;
    std::uint16_t forcedIndex_ = 0;
};
