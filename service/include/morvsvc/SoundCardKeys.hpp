#pragma once

// A sound card is stored under its sysfs path, ".../sound/cardN". ALSA numbers
// its cards in the order their drivers bind, which changes from one boot to
// the next; the device above the card (a PCI function or a USB interface)
// keeps its path, and holds one card. So a stored key names the same card as
// a path under another number when the two share that parent. The engine and
// the service both look keys up this way, so that they agree after a reboot.

#include <cctype>
#include <string>
#include <string_view>

namespace com::tavolab {

// The length of "<parent>/sound/card" when `path` is that followed by the
// card's number and nothing else, else 0.
inline std::size_t soundCardNumberStart(std::string_view path) {
    constexpr std::string_view kMarker = "/sound/card";
    const std::size_t marker = path.rfind(kMarker);
    if (marker == std::string_view::npos || marker == 0) {
        return 0;
    }
    const std::size_t start = marker + kMarker.size();
    if (start == path.size()) {
        return 0;
    }
    for (std::size_t i = start; i < path.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) {
            return 0;
        }
    }
    return start;
}

// The key of `keys` (an ordered map by path) that names the sound card at
// `path` under another number, or `keys.end()`. With several such keys (left
// by a version that kept them all) none is taken: which card they meant is
// no longer known.
template <class Map>
typename Map::const_iterator findRenumberedSoundCard(const Map& keys, std::string_view path) {
    const std::size_t start = soundCardNumberStart(path);
    if (start == 0) {
        return keys.end();
    }
    const std::string prefix(path.substr(0, start));
    auto match = keys.end();
    for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        if (soundCardNumberStart(it->first) != start || it->first == path) {
            continue;
        }
        if (match != keys.end()) {
            return keys.end();
        }
        match = it;
    }
    return match;
}

}  // namespace com::tavolab
