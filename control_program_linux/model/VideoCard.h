#pragma once

#include "model/DevIfc.h"

#include <QObject>
#include <QSharedPointer>

#include <cstdint>

class VideoCard;
using VideoCardPtr = QSharedPointer<VideoCard>;

// One graphics card: its display outputs and the monitors on them, and the
// sound cards that are its own (its HDMI or DisplayPort audio), each in the
// order they were added.
class VideoCard : public QObject {
    Q_OBJECT
public:
    VideoCard(int cardId, QObject* parent);

    // The card with this id, made on first use and kept for the whole run.
    static VideoCardPtr findOrCreate(int cardId);

    int cardId() const { return cardId_; }
    DevIfcList displays() const { return displays_; }
    DevIfcList monitors() const { return monitors_; }
    // They go with the card's outputs when those are dragged.
    DevIfcList soundCards() const { return soundCards_; }
    DevIfcList displaysWithIndex(std::uint16_t surface) const;

    void addDisplay(DevIfcPtr display);
    void removeDisplay(DevIfcPtr display);
    void addMonitor(DevIfcPtr monitor);
    void removeMonitor(DevIfcPtr monitor);
    void addSoundCard(DevIfcPtr soundCard);
    void removeSoundCard(DevIfcPtr soundCard);

    // Monitors that count for a surface: where they are connected
    // (actualOnly), or where they are forced to when forced.
    int monitorCount(std::uint16_t surface, bool actualOnly) const;
    DevIfcList monitorsOn(std::uint16_t surface, bool actualOnly) const;

    // The outputs' effective masks together name two or more workplaces.
    bool isSharedBetweenWorkplaces() const;

    // While one is alive, a card only notes that its monitors changed, and
    // has its outputs take that in once when the last one ends: a pass of the
    // enumerator that brings a card's monitors one by one would otherwise
    // redo every output of the card for each of them.
    class ReconfigurationHold {
    public:
        ReconfigurationHold();
        ~ReconfigurationHold();
        ReconfigurationHold(const ReconfigurationHold&) = delete;
        ReconfigurationHold& operator=(const ReconfigurationHold&) = delete;
    };

public slots:
    // Has every output take in the card's monitors, now or, under a hold,
    // when the hold ends.
    void slotMonitorChanged();

private:
    friend struct VideoCardRegistry;

    void reconfigureOutputs();

    const int cardId_;
    DevIfcList displays_;
    DevIfcList monitors_;
    DevIfcList soundCards_;
    bool reconfigurationHeld_ = false;
};
