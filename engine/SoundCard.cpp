#include "SoundCard.hpp"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "DeviceList.hpp"
#include "OqvExports.hpp"
#include "SysfsReaders.hpp"

namespace {

constexpr const char kSoundMarker[] = "/sound/card";

// ALSA's "cards" file: two lines of at most about a hundred bytes for each of
// its at most 256 cards.
constexpr std::size_t kCardsFileBytes = 64 * 1024;

std::string trimmed(const std::string& text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

bool hasPrefix(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The names of a folder's entries; none when it cannot be read.
template <typename Visit>
void forEachEntry(const std::string& folder, Visit visit) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        visit(it->path().filename().string());
    }
}

}  // namespace

int soundCardNumber(const std::string& cardPath) {
    const std::size_t marker = cardPath.rfind(kSoundMarker);
    if (marker == std::string::npos) {
        return -1;
    }
    return parseDecimal(cardPath.substr(marker + sizeof kSoundMarker - 1));
}

int soundCardNumberOfControlNode(const std::string& syspath) {
    const std::size_t slash = syspath.rfind('/');
    if (slash == std::string::npos) {
        return -1;
    }
    const int number = soundCardNumber(syspath.substr(0, slash));
    const std::string node = syspath.substr(slash + 1);
    return number >= 0 && node == "controlC" + std::to_string(number) ? number : -1;
}

std::string soundCardPathOfControlNode(const std::string& syspath) { return syspath.substr(0, syspath.rfind('/')); }

SoundCardStreams soundCardStreams(const std::string& cardPath) {
    SoundCardStreams streams;
    const std::string prefix = "pcmC" + std::to_string(std::max(soundCardNumber(cardPath), 0)) + "D";
    forEachEntry(cardPath, [&](const std::string& entry) {
        if (entry.size() > prefix.size() + 1 && hasPrefix(entry, prefix)) {
            streams.playback |= entry.back() == 'p';
            streams.capture |= entry.back() == 'c';
        }
    });
    return streams;
}

const std::string& asoundRoot() {
    static const std::string root = [] {
        const char* value = std::getenv("ORVEL_ASOUND_ROOT");
        return std::string(value && *value ? value : "/proc/asound");
    }();
    return root;
}

// The file lists each card in two lines, the first with the card's id, its
// driver and its short name, the second with the long name, which adds the
// card's address and interrupt or USB port:
//  0 [PCH            ]: HDA-Intel - HDA Intel PCH
//                       HDA Intel PCH at 0xf7f10000 irq 133
std::string soundCardShortName(const std::string& root, int number) {
    std::string text;
    readBoundedFile(root + "/cards", kCardsFileBytes, text);
    std::istringstream cards(text);
    std::string line;
    while (std::getline(cards, line)) {
        const std::string entry = trimmed(line);
        const std::size_t bracket = entry.find(" [");
        if (bracket == std::string::npos || parseDecimal(entry.substr(0, bracket)) != number) {
            continue;
        }
        const std::size_t driverEnd = entry.find(" - ", entry.find("]:"));
        return driverEnd == std::string::npos ? std::string() : trimmed(entry.substr(driverEnd + 3));
    }
    return {};
}

std::string soundCardName(const std::string& shortName, const std::string& productName, const std::string& cardId) {
    for (const std::string* candidate : {&shortName, &productName, &cardId}) {
        std::string name = trimmed(*candidate);
        if (!name.empty()) {
            return name;
        }
    }
    return "Sound card";
}

std::string soundCardProductName(udev_device* card) {
    // Parents belong to the card's device and go with it.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(card, "usb", "usb_device")) {
        if (const char* product = udev_device_get_sysattr_value(usb, "product")) {
            return product;
        }
        return readPropertyFromUdev(usb, "ID_MODEL_FROM_DATABASE");
    }
    if (udev_device* pci = udev_device_get_parent_with_subsystem_devtype(card, "pci", nullptr)) {
        return readPropertyFromUdev(pci, "ID_MODEL_FROM_DATABASE");
    }
    return {};
}

// A substream's status file begins with "state: RUNNING" while it plays, and
// is "closed" while nobody has it open.
std::uint32_t soundCardState(const std::string& root, int number) {
    if (number < 0) {
        return 0;
    }
    const std::string card = root + "/card" + std::to_string(number);
    bool running = false;
    forEachEntry(card, [&](const std::string& pcm) {
        if (running || !hasPrefix(pcm, "pcm") || pcm.back() != 'p') {
            return;
        }
        forEachEntry(card + "/" + pcm, [&](const std::string& substream) {
            if (running || !hasPrefix(substream, "sub")) {
                return;
            }
            char text[64];
            const std::string folder = card + "/" + pcm + "/" + substream;
            if (readSysfsData(folder.c_str(), "status", text, sizeof text, true) > 0) {
                const std::string firstLine = trimmed(std::string(text).substr(0, std::string(text).find('\n')));
                running = firstLine == "state: RUNNING" || firstLine == "state: DRAINING";
            }
        });
    });
    return running ? 1u : 0u;
}

ORVEL_DEVICE* newSoundCardRecord(udev_device* card, const std::string& cardPath, const SoundCardGraphics& graphics) {
    const int number = soundCardNumber(cardPath);
    const char* id = card ? udev_device_get_sysattr_value(card, "id") : nullptr;
    const std::string name = soundCardName(soundCardShortName(asoundRoot(), number),
                                           card ? soundCardProductName(card) : std::string(), id ? id : "");
    // The graphics card's name lies in the record's own block, right after
    // its head.
    const bool ofGraphicsCard = graphics.adapterIndex != 0;
    const std::size_t extra = ofGraphicsCard ? graphics.name.size() + 1 : 0;
    ORVEL_DEVICE* record = morvqvAllocateOrvelDevice(recordName(name).c_str(), cardPath.c_str(), nullptr, extra);
    if (!record) {
        return nullptr;
    }
    if (ofGraphicsCard) {
        char* cardName = reinterpret_cast<char*>(record + 1);
        std::memcpy(cardName, graphics.name.c_str(), extra);
        record->u.Audio.AdapterIndex = graphics.adapterIndex;
        record->u.Audio.GraphicsCardName = cardName;
    }
    // logind moves a card as a whole: one record, an output when it can play.
    // Its State is read when the poll hands it over, as every poll reads it.
    record->ClassGuid =
        soundCardStreams(cardPath).playback ? UUID_DEVINTERFACE_AUDIO_RENDER : UUID_DEVINTERFACE_AUDIO_CAPTURE;
    // The input level stays 0: measuring it would open another workplace's
    // microphone.
    return record;
}

void refreshSoundCardStates(ORVEL_DEVICE* list, bool followBatch) {
    for (ORVEL_DEVICE* r = list; r; r = followBatch ? r->NextInBatch : r->Next) {
        if (r->Path && isClass(r, UUID_DEVINTERFACE_AUDIO_RENDER)) {
            r->u.Audio.State = soundCardState(asoundRoot(), soundCardNumber(r->Path));
        }
    }
}
