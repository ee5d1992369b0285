#include "SoundCard.hpp"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "DeviceList.hpp"
#include "OqvExports.hpp"
#include "SysfsReaders.hpp"

namespace {

constexpr const char kSoundMarker[] = "/sound/card";

// ALSA's "cards" file: two lines of at most about a hundred bytes for each of
// its at most 256 cards.
constexpr std::size_t kCardsFileBytes = 64 * 1024;
// The first line of a substream's status file is all that is read of it.
constexpr std::size_t kStatusFileBytes = 63;

std::string_view trimmed(std::string_view text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return first < last ? text.substr(std::size_t(first - text.begin()), std::size_t(last - first)) : std::string_view();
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
std::map<int, std::string> soundCardShortNames(const std::string& root) {
    std::map<int, std::string> names;
    std::string text;
    readBoundedFile(root + "/cards", kCardsFileBytes, text);
    std::istringstream cards(text);
    std::string line;
    while (std::getline(cards, line)) {
        const std::string entry(trimmed(line));
        const std::size_t bracket = entry.find(" [");
        const int number = bracket == std::string::npos ? -1 : parseDecimal(entry.substr(0, bracket));
        if (number < 0) {
            continue;
        }
        const std::size_t driverEnd = entry.find(" - ", entry.find("]:"));
        // The first entry of a number counts, as ALSA never writes two.
        names.emplace(number, driverEnd == std::string::npos ? std::string_view()
                                                            : trimmed(std::string_view(entry).substr(driverEnd + 3)));
    }
    return names;
}

std::string soundCardName(const std::string& shortName, const std::string& productName, const std::string& cardId) {
    for (const std::string* candidate : {&shortName, &productName, &cardId}) {
        std::string name(trimmed(*candidate));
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

SoundCardStatus::SoundCardStatus(const std::string& root, int number) {
    if (number < 0) {
        return;
    }
    const std::string card = root + "/card" + std::to_string(number);
    forEachEntry(card, [&](const std::string& pcm) {
        if (!hasPrefix(pcm, "pcm") || pcm.back() != 'p') {
            return;
        }
        forEachEntry(card + "/" + pcm, [&](const std::string& substream) {
            if (!hasPrefix(substream, "sub")) {
                return;
            }
            const int fd = openRegularFile(card + "/" + pcm + "/" + substream + "/status");
            if (fd >= 0) {
                descriptors_.push_back(fd);
            }
        });
    });
}

SoundCardStatus::~SoundCardStatus() { close(); }

SoundCardStatus::SoundCardStatus(SoundCardStatus&& other) noexcept
    : descriptors_(std::exchange(other.descriptors_, {})) {}

SoundCardStatus& SoundCardStatus::operator=(SoundCardStatus&& other) noexcept {
    if (this != &other) {
        close();
        descriptors_ = std::exchange(other.descriptors_, {});
    }
    return *this;
}

void SoundCardStatus::close() {
    for (const int fd : descriptors_) {
        ::close(fd);
    }
    descriptors_.clear();
}

// A substream's status file begins with "state: RUNNING" while it plays, and
// is "closed" while nobody has it open. ALSA makes the text afresh for every
// read from the start, and gives its first line in one piece.
std::uint32_t SoundCardStatus::state() const {
    for (const int fd : descriptors_) {
        char text[kStatusFileBytes + 1];
        const ssize_t length = readFromStart(fd, text, kStatusFileBytes);
        if (length <= 0) {
            continue;
        }
        text[length] = '\0';
        std::string_view firstLine(text);
        firstLine = trimmed(firstLine.substr(0, firstLine.find('\n')));
        if (firstLine == "state: RUNNING" || firstLine == "state: DRAINING") {
            return 1u;
        }
    }
    return 0u;
}

ORVEL_DEVICE* newSoundCardRecord(udev_device* card, const std::string& cardPath, const std::string& shortName,
                                 const SoundCardGraphics& graphics) {
    const char* id = card ? udev_device_get_sysattr_value(card, "id") : nullptr;
    const std::string name =
        soundCardName(shortName, card ? soundCardProductName(card) : std::string(), id ? id : "");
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
