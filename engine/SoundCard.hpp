#pragma once

// Reading an ALSA sound card: which record class it gets, the name a person
// recognises, and whether it is playing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

// The short names ALSA's "cards" file in that folder gives its cards ("HDA
// Intel PCH", without the address and interrupt of the long name), by card
// number; none when the file is missing.
std::map<int, std::string> soundCardShortNames(const std::string& root);

// The first of these texts that is not empty after trimming; "Sound card"
// when all are.
std::string soundCardName(const std::string& shortName, const std::string& productName, const std::string& cardId);

// The name of the USB or PCI device the card belongs to: the USB device's
// "product", else the model udev's hardware database names; empty when none.
std::string soundCardProductName(udev_device* card);

// The status files of a card's playback substreams
// (ROOT/cardN/pcmXp/subY/status), found and opened once, as the card's record
// is made: a card's substreams are made with it. Each poll reads every one
// again from its start, one call a file, which is what keeps a poll of
// hundreds of cards short. Those that are no regular file, or cannot be
// opened, are passed over.
class SoundCardStatus {
public:
    SoundCardStatus() = default;
    SoundCardStatus(const std::string& root, int number);
    ~SoundCardStatus();
    SoundCardStatus(SoundCardStatus&& other) noexcept;
    SoundCardStatus& operator=(SoundCardStatus&& other) noexcept;
    SoundCardStatus(const SoundCardStatus&) = delete;
    SoundCardStatus& operator=(const SoundCardStatus&) = delete;

    // Bit 0 of the audio State: set while one of the playback streams runs,
    // as its status file says. An unreadable or odd file counts as not
    // running.
    std::uint32_t state() const;

private:
    void close();

    std::vector<int> descriptors_;
};

// The graphics card whose sound a card is: the AdapterIndex of its display
// records and its name; an adapterIndex of 0 for none.
struct SoundCardGraphics {
    std::uint16_t adapterIndex = 0;
    std::string name;
};

// A record for the card (its path, class, name and graphics card) made from
// the card's udev device and its short name in ALSA's cards file; the station
// mask is left to the caller, and the State to the poll that hands the record
// over. NULL when out of memory.
ORVEL_DEVICE* newSoundCardRecord(udev_device* card, const std::string& cardPath, const std::string& shortName,
                                 const SoundCardGraphics& graphics = {});
