#pragma once

// Reading an ALSA sound card: which record class it gets, the name a person
// recognises, and whether it is playing.

#include <cstdint>
#include <string>

#include "morvqv/orvel_abi.h"

struct udev_device;

// The playback and capture devices a card's sysfs directory lists
// ("pcmC0D3p", "pcmC0D0c").
struct SoundCardStreams {
    bool playback = false;
    bool capture = false;
};

// The card's number when the path names a card's control node
// (".../sound/card2/controlC2"), the one node every card has and the last the
// kernel registers, when its playback and capture devices are there already;
// -1 for any other path.
int soundCardNumberOfControlNode(const std::string& syspath);

// The card's number when the path is a card's own (".../sound/card2"); -1
// otherwise.
int soundCardNumber(const std::string& cardPath);

// The card's own path for the path of its control node.
std::string soundCardPathOfControlNode(const std::string& syspath);

SoundCardStreams soundCardStreams(const std::string& cardPath);

// The folder of ALSA's status files: ORVEL_ASOUND_ROOT when set, else
// /proc/asound. Read once per process.
const std::string& asoundRoot();

// The short name ALSA's "cards" file in that folder gives the card ("HDA
// Intel PCH", without the address and interrupt of the long name); empty
// when the file or the card's entry is missing.
std::string soundCardShortName(const std::string& root, int number);

// The first of these texts that is not empty after trimming; "Sound card"
// when all are.
std::string soundCardName(const std::string& shortName, const std::string& productName, const std::string& cardId);

// The name of the USB or PCI device the card belongs to: the USB device's
// "product", else the model udev's hardware database names; empty when none.
std::string soundCardProductName(udev_device* card);

// Bit 0 of the audio State: set while one of the card's playback streams runs,
// as the status files of its playback substreams say. A missing, unreadable
// or odd file counts as not running.
std::uint32_t soundCardState(const std::string& root, int number);

// The graphics card whose sound a card is: the AdapterIndex of its display
// records and its name; an adapterIndex of 0 for none.
struct SoundCardGraphics {
    std::uint16_t adapterIndex = 0;
    std::string name;
};

// A record for the card (its path, class, name and graphics card) made from
// the card's udev device; the station mask is left to the caller, and the
// State to the poll that hands the record over (refreshSoundCardStates). NULL
// when out of memory.
ORVEL_DEVICE* newSoundCardRecord(udev_device* card, const std::string& cardPath,
                                 const SoundCardGraphics& graphics = {});

// Brings the State of every audio output record of a chain (through Next, or
// through NextInBatch when followBatch is true) up to date.
void refreshSoundCardStates(ORVEL_DEVICE* list, bool followBatch);
