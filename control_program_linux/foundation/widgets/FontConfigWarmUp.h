#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches on a thread of its own
// while the program opens its data store and log. The first text the window
// measures would otherwise wait for it: it is most of what building the main
// window's form costs. fontconfig may be set up from any thread, and it is set
// up once per process; wait() must end before Qt asks for fonts, so that the
// two never set it up side by side.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void wait();

private:
    std::thread thread_;
};
