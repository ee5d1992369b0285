#pragma once

// A keyboard's Num, Caps and Scroll lights, through its input event node.

#include <cstdint>

struct KeyboardLights {
    bool num = false;
    bool caps = false;
    bool scroll = false;
    bool operator==(const KeyboardLights& other) const {
        return num == other.num && caps == other.caps && scroll == other.scroll;
    }
};

// True when the input device above the event node (its sysfs path) reports
// any of the three lights in "capabilities/led".
bool keyboardReportsLights(const char* eventSyspath);

// The lights as the kernel keeps them; all off when the node will not say.
KeyboardLights readKeyboardLights(int fd);

// Sets all three lights in one write; false when the node refused it.
bool writeKeyboardLights(int fd, const KeyboardLights& lights);

// The lights of a blink step: one light at a time, Num, Caps, Scroll.
KeyboardLights blinkStep(std::uint32_t step);
