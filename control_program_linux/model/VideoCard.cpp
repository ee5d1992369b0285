/*
 * Keeps one shared VideoCard per card id for the whole run and records on it its display outputs,
 * monitors and sound cards, refusing duplicates. A monitor added or removed calls
 * slotMonitorChanged. That either has every display output run slotVideoReconfig at once or, while
 * a ReconfigurationHold exists, queues the card so the last hold to end reconfigures it once.
 */
#include "model/VideoCard.h"

#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"

#include <QMap>
#include <QPointer>

#include <utility>

namespace {

// Number of live holds. Holds may nest, and any count above zero defers reconfiguration.
int g_reconfigurationHolds = 0;
// Queued cards. QPointer turns a card destroyed meanwhile into null, which the release loop skips.
QList<QPointer<VideoCard>> g_heldCards;

// Devices that are not monitors never count. With actualOnly, or with a forcedIndex of 0, a
// monitor counts for its displayIndex, otherwise for its forcedIndex. For example, displayIndex 2
// with forcedIndex 5 counts for surface 2 when actualOnly and for surface 5 when not.
bool countsFor(const DevIfcPtr& dev, std::uint16_t surface, bool actualOnly) {
    auto* monitor = qobject_cast<MonitorIfc*>(dev.data());
    if (!monitor)
        return false;
    if (actualOnly || monitor->forcedIndex() == 0)
        return monitor->displayIndex() == surface;
    return monitor->forcedIndex() == surface;
}

}  // namespace

VideoCard::VideoCard(int cardId, QObject* parent) : QObject(parent), cardId_(cardId) {}

// Outputs and monitors hold their card and the card holds them; the devices
// still on a card at the end are let go here, so neither side outlives it.
struct VideoCardRegistry {
    ~VideoCardRegistry() {
        for (const VideoCardPtr& card : qAsConst(cards)) {
            card->displays_.clear();
            card->monitors_.clear();
            card->soundCards_.clear();
        }
    }
    QMap<int, VideoCardPtr> cards;
};

VideoCardPtr VideoCard::findOrCreate(int cardId) {
    static VideoCardRegistry registry;
    // operator[] inserts a null pointer for a new id, so each card is created once and stored
    // straight through the reference.
    VideoCardPtr& card = registry.cards[cardId];
    if (!card)
        card = VideoCardPtr::create(cardId, nullptr);
    return card;
}

DevIfcList VideoCard::displaysWithIndex(std::uint16_t surface) const {
    DevIfcList result;
    for (const DevIfcPtr& dev : displays_) {
        auto* display = qobject_cast<DisplayIfc*>(dev.data());
        if (display && display->surfaceIndex() == surface)
            result.append(dev);
    }
    return result;
}

void VideoCard::addDisplay(DevIfcPtr display) {
    if (!displays_.contains(display))
        displays_.append(display);
}

void VideoCard::removeDisplay(DevIfcPtr display) { displays_.removeAll(display); }

void VideoCard::addMonitor(DevIfcPtr monitor) {
    if (monitors_.contains(monitor))
        return;
    monitors_.append(monitor);
    slotMonitorChanged();
}

void VideoCard::removeMonitor(DevIfcPtr monitor) {
    // Removing a monitor the card does not hold triggers no reconfiguration.
    if (monitors_.removeAll(monitor) == 0)
        return;
    slotMonitorChanged();
}

void VideoCard::addSoundCard(DevIfcPtr soundCard) {
    if (!soundCards_.contains(soundCard))
        soundCards_.append(soundCard);
}

void VideoCard::removeSoundCard(DevIfcPtr soundCard) { soundCards_.removeAll(soundCard); }

int VideoCard::monitorCount(std::uint16_t surface, bool actualOnly) const {
    return int(std::count_if(monitors_.cbegin(), monitors_.cend(),
                             [&](const DevIfcPtr& dev) { return countsFor(dev, surface, actualOnly); }));
}

DevIfcList VideoCard::monitorsOn(std::uint16_t surface, bool actualOnly) const {
    DevIfcList result;
    for (const DevIfcPtr& dev : monitors_) {
        if (countsFor(dev, surface, actualOnly))
            result.append(dev);
    }
    return result;
}

bool VideoCard::isSharedBetweenWorkplaces() const {
    std::uint32_t workplaces = 0;
    // The OR counts a workplace named by several outputs once: masks 0b001 and 0b100 give two bits
    // and mean shared, while two 0b010 masks give one bit.
    for (const DevIfcPtr& dev : displays_)
        workplaces |= dev->stationMask();
    return countBits(workplaces) >= 2;
}

VideoCard::ReconfigurationHold::ReconfigurationHold() { ++g_reconfigurationHolds; }

VideoCard::ReconfigurationHold::~ReconfigurationHold() {
    if (--g_reconfigurationHolds > 0)
        return;
    // The queue is emptied before the loop, so cards queued during reconfiguration land in a fresh
    // list.
    const QList<QPointer<VideoCard>> cards = std::exchange(g_heldCards, {});
    for (const QPointer<VideoCard>& card : cards) {
        if (card) {
            card->reconfigurationHeld_ = false;
            card->reconfigureOutputs();
        }
    }
}

void VideoCard::slotMonitorChanged() {
    if (g_reconfigurationHolds > 0) {
        if (!reconfigurationHeld_) {
            reconfigurationHeld_ = true;
            g_heldCards.append(this);
        }
        return;
    }
    reconfigureOutputs();
}

void VideoCard::reconfigureOutputs() {
    // Walks a copy, so slotVideoReconfig may change this card's outputs without disturbing the
    // loop.
    const DevIfcList displays = displays_;
    for (const DevIfcPtr& dev : displays) {
        if (auto* display = qobject_cast<DisplayIfc*>(dev.data()))
            display->slotVideoReconfig();
    }
}
