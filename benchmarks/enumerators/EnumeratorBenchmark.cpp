// What the engine's enumerators cost on a mocked machine:
//  - the first poll after OqvInitialize, right after it and half a second
//    later (lspci, started by OqvInitialize, has run meanwhile, as while the
//    control program builds its window), against a bare libudev enumeration of
//    the same subsystems that reads the same attributes, in the same run;
//  - an idle poll (nothing changed): time, heap allocations, processes
//    started and files opened per call;
//  - both passes per record listed, to set machines of different devices
//    side by side (keyboards and mice against sound cards and gamepads).
//
//   tests/harness/with-private-bus.sh -- umockdev-wrapper
//       build/benchmarks/enumerator_benchmark tests/fixtures/sample-pc.umockdev [ROUNDS]
// A folder in place of the .umockdev file loads every .umockdev file in it,
// in name order (the split machines of build/benchmarks/beds); its folder
// "asound", when there is one, holds ALSA's status files of its sound cards.
//
// Heap allocations, process starts and file opens are counted by wrapping
// the C library's functions in this program, so build it without sanitizers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <libudev.h>
#include <string>
#include <thread>
#include <umockdev.h>
#include <unistd.h>
#include <vector>

#include "CreationMode.hpp"
#include "LsPciIfc.hpp"
#include "OqvExports.hpp"

// ---------------------------------------------------------------------------
// Counters around the C library.

namespace {
std::atomic<long> allocations{0};
std::atomic<long> processStarts{0};
std::atomic<long> fileOpens{0};
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}

pid_t fork() {
    processStarts.fetch_add(1, std::memory_order_relaxed);
    static auto next = reinterpret_cast<pid_t (*)()>(dlsym(RTLD_NEXT, "fork"));
    return next();
}

int open(const char* path, int flags, ...) {
    fileOpens.fetch_add(1, std::memory_order_relaxed);
    ORVEL_CREATION_MODE(flags, mode)
    static auto next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    return next(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    fileOpens.fetch_add(1, std::memory_order_relaxed);
    ORVEL_CREATION_MODE(flags, mode)
    static auto next = reinterpret_cast<int (*)(int, const char*, int, ...)>(dlsym(RTLD_NEXT, "openat"));
    return next(dir, path, flags, mode);
}
FILE* fopen(const char* path, const char* mode) {
    fileOpens.fetch_add(1, std::memory_order_relaxed);
    static auto next = reinterpret_cast<FILE* (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "fopen"));
    return next(path, mode);
}
}

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string readText(const std::string& file, std::size_t limit) {
    std::string text(limit, '\0');
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const ssize_t n = ::read(fd, text.data(), limit);
    ::close(fd);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// The entries of a folder, counted the plain way.
std::size_t folderEntries(const std::string& path) {
    std::size_t n = 0;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (::readdir(dir)) ++n;
        ::closedir(dir);
    }
    return n;
}

// What the engine reads, done the plain way: every DRM card with its boot flag
// and the status, "enabled", connector id and EDID of each connector; every
// input node's classification, names and node, and the buttons of one that
// is neither keyboard nor mouse; every sound card's devices, id, PCI model,
// entry in ALSA's cards file and playback status; every USB hub's descriptor
// texts and port count.
std::size_t bareEnumeration() {
    std::size_t bytes = 0;
    const char* asound = std::getenv("ORVEL_ASOUND_ROOT");
    const std::string alsa = asound ? asound : "/proc/asound";
    udev* u = udev_new();
    udev_enumerate* e = udev_enumerate_new(u);
    for (const char* subsystem : {"drm", "input", "sound", "usb"}) {
        udev_enumerate_add_match_subsystem(e, subsystem);
    }
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!d) continue;
        const std::string path = udev_device_get_syspath(d);
        if (!udev_device_get_devnode(d)) {
            udev_device_unref(d);
            continue;
        }
        const char* subsystem = udev_device_get_subsystem(d);
        if (std::strcmp(subsystem, "drm") == 0 && path.find("/drm/card") != std::string::npos) {
            bytes += readText(path + "/device/boot_vga", 15).size();
            if (DIR* dir = ::opendir(path.c_str())) {
                while (dirent* de = ::readdir(dir)) {
                    if (de->d_name[0] == '.') continue;
                    const std::string out = path + "/" + de->d_name;
                    for (const char* attribute : {"/status", "/enabled", "/connector_id"}) {
                        bytes += readText(out + attribute, 31).size();
                    }
                    bytes += readText(out + "/edid", 128).size();
                }
                ::closedir(dir);
            }
        } else if (std::strcmp(subsystem, "input") == 0) {
            for (const char* p : {"ID_INPUT_KEYBOARD", "ID_INPUT_MOUSE", "ID_VENDOR", "ID_MODEL", "DEVNAME"}) {
                const char* v = udev_device_get_property_value(d, p);
                bytes += v ? std::strlen(v) : 0;
            }
            if (udev_device_get_property_value(d, "ID_INPUT_JOYSTICK")) {
                bytes += readText(path.substr(0, path.rfind('/')) + "/capabilities/key", 1023).size();
            }
        } else if (std::strcmp(subsystem, "sound") == 0 && path.find("/controlC") != std::string::npos) {
            const std::string card = path.substr(0, path.rfind('/'));
            const std::string number = card.substr(card.rfind("card") + 4);
            bytes += folderEntries(card) + readText(card + "/id", 63).size();
            if (udev_device* pci = udev_device_get_parent_with_subsystem_devtype(d, "pci", nullptr)) {
                const char* model = udev_device_get_property_value(pci, "ID_MODEL_FROM_DATABASE");
                bytes += model ? std::strlen(model) : 0;
            }
            bytes += readText(alsa + "/cards", 4095).size();
            bytes += folderEntries(alsa + "/card" + number) + readText(alsa + "/card" + number + "/pcm0p/sub0/status", 63).size();
        } else if (std::strcmp(subsystem, "usb") == 0 && readText(path + "/bDeviceClass", 8).rfind("09", 0) == 0) {
            for (const char* attribute : {"/product", "/manufacturer", "/maxchild", "/descriptors"}) {
                bytes += readText(path + attribute, 255).size();
            }
        }
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
    udev_unref(u);
    return bytes;
}

std::size_t recordCount(const ORVEL_DEVICE* d) {
    std::size_t n = 0;
    for (; d; d = d->Next) ++n;
    return n;
}

std::size_t soundCardCount(const ORVEL_DEVICE* d) {
    std::size_t n = 0;
    for (; d; d = d->Next) {
        n += std::memcmp(&d->ClassGuid, &UUID_DEVINTERFACE_AUDIO_RENDER, sizeof d->ClassGuid) == 0 ||
             std::memcmp(&d->ClassGuid, &UUID_DEVINTERFACE_AUDIO_CAPTURE, sizeof d->ClassGuid) == 0;
    }
    return n;
}

bool isFolder(const std::string& path) {
    DIR* folder = opendir(path.c_str());
    if (folder) {
        closedir(folder);
    }
    return folder != nullptr;
}

// The bed's files: the file itself, or the .umockdev files of a folder in
// name order.
std::vector<std::string> bedFiles(const std::string& bed) {
    DIR* folder = opendir(bed.c_str());
    if (!folder) {
        return {bed};
    }
    std::vector<std::string> files;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        const std::string suffix = ".umockdev";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            files.push_back(bed + "/" + name);
        }
    }
    closedir(folder);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TESTBED.umockdev|FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const char* privateBus = std::getenv("ORVEL_PRIVATE_BUS");
    if (!privateBus || std::strcmp(privateBus, "1") != 0) {
        std::fprintf(stderr, "run me under tests/harness/with-private-bus.sh -- umockdev-wrapper\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    // A machine of sound cards brings ALSA's status files for them; read
    // once by the engine, so set before its first call.
    if (const std::string asound = std::string(argv[1]) + "/asound"; isFolder(asound)) {
        // Absolute: the engine's logs take this program to another folder.
        char* absolute = ::realpath(asound.c_str(), nullptr);
        ::setenv("ORVEL_ASOUND_ROOT", absolute, 1);
        std::free(absolute);
    }
    UMockdevTestbed* testbed = umockdev_testbed_new();
    for (const std::string& file : bedFiles(argv[1])) {
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_file(testbed, file.c_str(), &error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error ? error->message : "cannot load");
            return 1;
        }
    }
    if (!umockdev_in_mock_environment()) {
        std::fprintf(stderr, "run me under umockdev-wrapper\n");
        return 2;
    }
    if (const char* tmp = std::getenv("ORVEL_TEST_TMP")) {
        if (::chdir(tmp) != 0) return 1;   // the engine's logs
    }

    std::vector<double> bare, init, firstPoll, laterPoll, lspci;
    std::size_t records = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        bareEnumeration();
        bare.push_back(millisecondsSince(start));

        start = Clock::now();
        LsPciIfc lister;
        lister.refresh();
        lspci.push_back(millisecondsSince(start));

        start = Clock::now();
        OqvInitialize(nullptr);
        init.push_back(millisecondsSince(start));

        ORVEL_DEVICE* added = nullptr;
        ORVEL_DEVICE* removed = nullptr;
        start = Clock::now();
        QueryDeviceListUpdates(&added, &removed);
        firstPoll.push_back(millisecondsSince(start));
        records = recordCount(DeviceListFirst);

        // The control program builds its window between the two calls.
        OqvInitialize(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        start = Clock::now();
        QueryDeviceListUpdates(&added, &removed);
        laterPoll.push_back(millisecondsSince(start));
    }

    // Each poll reads the status files of every sound card: fewer polls on
    // a machine of many.
    const int kIdlePolls = records > 200 ? 500 : 20000;
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    QueryDeviceListUpdates(&added, &removed);
    const long allocationsBefore = allocations.load(), startsBefore = processStarts.load(),
               opensBefore = fileOpens.load();
    const auto start = Clock::now();
    long changes = 0;
    for (int i = 0; i < kIdlePolls; ++i) {
        changes += QueryDeviceListUpdates(&added, &removed);
    }
    const double idleMicroseconds = millisecondsSince(start) * 1000.0 / kIdlePolls;
    const double idleAllocations = double(allocations.load() - allocationsBefore) / kIdlePolls;
    const long idleStarts = processStarts.load() - startsBefore;
    const long idleOpens = fileOpens.load() - opensBefore;

    std::printf("test bed               %s\n", argv[1]);
    std::printf("records listed         %zu, %zu of them sound cards\n", records, soundCardCount(DeviceListFirst));
    std::printf("rounds                 %d (medians below)\n", rounds);
    std::printf("bare libudev pass      %8.3f ms\n", median(bare));
    std::printf("first poll right after %8.3f ms   ratio %.2f\n", median(firstPoll), median(firstPoll) / median(bare));
    std::printf("  of it lspci alone    %8.3f ms\n", median(lspci));
    std::printf("first poll 0.5 s later %8.3f ms   ratio %.2f (lspci has run meanwhile)\n", median(laterPoll),
                median(laterPoll) / median(bare));
    std::printf("OqvInitialize          %8.3f ms (settings over the bus, lspci started)\n", median(init));
    std::printf("per record             bare pass %.1f us, first poll 0.5 s later %.1f us\n",
                median(bare) * 1000.0 / double(records), median(laterPoll) * 1000.0 / double(records));
    std::printf("idle poll              %8.3f us, %.3f allocations, %ld processes, %ld files opened in %d polls%s\n"
                "                       (on the calling thread: the window's, in the control program)\n",
                idleMicroseconds, idleAllocations, idleStarts, idleOpens, kIdlePolls,
                changes ? " (CHANGES SEEN)" : "");
    OqvUninitialize();
    g_object_unref(testbed);
    return 0;
}
