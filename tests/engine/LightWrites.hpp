#pragma once

// What a program writes to a keyboard's event node to set its lights, as the
// test reads it from its end of a mocked node.

#include <chrono>
#include <linux/input.h>
#include <poll.h>
#include <string>
#include <unistd.h>

// The bytes one write of the lights gives: Num, Caps, Scroll and a report,
// the times zero.
inline std::string lightBytes(bool num, bool caps, bool scroll) {
    input_event events[4] = {};
    events[0] = {{}, EV_LED, LED_NUML, num};
    events[1] = {{}, EV_LED, LED_CAPSL, caps};
    events[2] = {{}, EV_LED, LED_SCROLLL, scroll};
    events[3] = {{}, EV_SYN, SYN_REPORT, 0};
    return std::string(reinterpret_cast<const char*>(events), sizeof events);
}
inline const std::string kNum = lightBytes(true, false, false);
inline const std::string kCaps = lightBytes(false, true, false);
inline const std::string kScroll = lightBytes(false, false, true);
inline const std::string kAllOff = lightBytes(false, false, false);
// No step of a blink: the lights a user left on.
inline const std::string kNumAndScroll = lightBytes(true, false, true);

// What the program wrote to a node until it stayed quiet for the time given.
inline std::string readWritten(int fd, std::size_t atLeast, std::chrono::milliseconds quiet) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const bool enough = got.size() >= atLeast;
        if (::poll(&p, 1, enough ? static_cast<int>(quiet.count()) : 100) <= 0) {
            if (enough || std::chrono::steady_clock::now() > end) {
                return got;
            }
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return got;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// The writes as steps: "N", "C", "S", "0" (all off), "R" (Num and Scroll) or "?".
inline std::string steps(const std::string& bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += kNum.size()) {
        const std::string one = bytes.substr(at, kNum.size());
        out += one == kNum            ? 'N'
               : one == kCaps         ? 'C'
               : one == kScroll       ? 'S'
               : one == kAllOff       ? '0'
               : one == kNumAndScroll ? 'R'
                                      : '?';
    }
    return out;
}
