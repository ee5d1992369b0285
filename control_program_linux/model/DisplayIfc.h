#pragma once

#include "model/DevIfc.h"
#include "model/VideoCard.h"

#include <cstdint>

// One video output of a graphics card, shown to the user as "A.S": adapter
// number A, output (surface) number S.
class DisplayIfc : public DevIfc {
    Q_OBJECT
public:
    explicit DisplayIfc(const QString& key);
    ~DisplayIfc() override;

    static DevIfc* create(const QString& key);

    QString shortName() override;
    QString name() override;
    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;

    VideoCardPtr videoCard() const { return videoCard_; }
    std::uint16_t surfaceIndex() const { return surfaceIndex_; }
    std::uint32_t displayFlags() const { return displayFlags_; }
    QString windowsOpenName() const { return windowsOpenName_; }

    void setVideoCard(VideoCardPtr card) { videoCard_ = std::move(card); }
    void setSurfaceIndex(std::uint16_t index) { surfaceIndex_ = index; }
    void setWindowsOpenName(const QString& openName) { windowsOpenName_ = openName; }
    void setDisplayFlags(std::uint32_t flags);

    // Whether its card has a monitor on this output (forced monitors count
    // unless actualOnly).
    bool hasMonitors(bool actualOnly) const;

public slots:
    void slotVideoReconfig();

private:
    VideoCardPtr videoCard_;
    std::uint16_t surfaceIndex_ = 0;
    std::uint32_t displayFlags_ = 0;
    QString windowsOpenName_;
};
