#include "KeyboardLeds.hpp"

#include <cerrno>
#include <cstdlib>
#include <linux/input.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "SysfsReaders.hpp"

bool keyboardReportsLights(const char* eventSyspath) {
    if (!eventSyspath || !*eventSyspath) {
        return false;
    }
    // The event node sits right below its input device.
    std::string folder(eventSyspath);
    folder.erase(folder.find_last_of('/') + 1);
    // Hex words, the most significant first: the lights asked for sit in the
    // last. The kernel has 16 lights: one word.
    char text[256];
    if (readSysfsData(folder.c_str(), "capabilities/led", text, sizeof text, true) <= 0) {
        return false;
    }
    std::istringstream words(text);
    std::string word;
    std::string last;
    while (words >> word) {
        last = word;
    }
    if (last.empty() || last.size() > 16) {
        return false;
    }
    char* end = nullptr;
    const unsigned long long bits = std::strtoull(last.c_str(), &end, 16);
    if (*end != '\0') {
        return false;
    }
    constexpr unsigned long long wanted = 1ull << LED_NUML | 1ull << LED_CAPSL | 1ull << LED_SCROLLL;
    return (bits & wanted) != 0;
}

KeyboardLights readKeyboardLights(int fd) {
    unsigned char bits[(LED_MAX + 7) / 8] = {};
    KeyboardLights lights;
    if (::ioctl(fd, EVIOCGLED(sizeof bits), bits) < 0) {
        return lights;
    }
    const auto on = [&bits](int led) { return (bits[led / 8] >> (led % 8) & 1) != 0; };
    lights.num = on(LED_NUML);
    lights.caps = on(LED_CAPSL);
    lights.scroll = on(LED_SCROLLL);
    return lights;
}

bool writeKeyboardLights(int fd, const KeyboardLights& lights) {
    // The kernel ignores the time of a written event: it stays zero, so the
    // bytes of a state are always the same.
    input_event events[4] = {};
    const auto set = [&events](int i, int type, int code, int value) {
        events[i].type = static_cast<__u16>(type);
        events[i].code = static_cast<__u16>(code);
        events[i].value = value;
    };
    set(0, EV_LED, LED_NUML, lights.num);
    set(1, EV_LED, LED_CAPSL, lights.caps);
    set(2, EV_LED, LED_SCROLLL, lights.scroll);
    set(3, EV_SYN, SYN_REPORT, 0);
    ssize_t written;
    do {
        written = ::write(fd, events, sizeof events);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof events);
}

KeyboardLights blinkStep(std::uint32_t step) {
    KeyboardLights lights;
    switch (step % 3) {
    case 0: lights.num = true; break;
    case 1: lights.caps = true; break;
    default: lights.scroll = true; break;
    }
    return lights;
}
