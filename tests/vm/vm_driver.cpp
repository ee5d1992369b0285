// The whole-PC check's hand on the engine, inside the virtual PC: it loads
// libmorvqv.so as the control program does and calls its exports as the
// window's drops, Apply and multiseat switch call them.
//
//   vm_driver LIBRARY list
//       every device record (class, mask, path, name) and workplace record
//   vm_driver LIBRARY apply [--give N=PATH[,PATH...]]... [--account N=USER]...
//                           [--switch on|off] [--reboot]
//       gives each record at or below PATH to workplace N (a hub first, then
//       what is plugged into it, each checked by ValidateSettings as a drop
//       is), writes the accounts, applies, then switches the multiseat mode
//
// Every line it prints is one fact the host checks; it exits 0 only when
// every call answered as the window would need.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morvqv/orvel_abi.h"

namespace {

struct Engine {
    void* handle = nullptr;
    PFN_OqvInitialize initialize = nullptr;
    PFN_OqvUninitialize uninitialize = nullptr;
    PFN_QueryDeviceListUpdates queryUpdates = nullptr;
    PFN_ValidateSettings validate = nullptr;
    PFN_ApplySettings apply = nullptr;
    PFN_EnableServices enableServices = nullptr;
    ORVEL_DEVICE** devices = nullptr;
    ORVEL_TERMINAL** terminals = nullptr;
    OQV_STATUS* status = nullptr;
    std::map<std::string, const ORVEL_GUID*> classes;
};

template <typename T>
bool resolve(Engine& engine, const char* name, T& target) {
    target = reinterpret_cast<T>(dlsym(engine.handle, name));
    if (!target) {
        std::printf("FAIL the engine exports no %s\n", name);
    }
    return target != nullptr;
}

bool load(Engine& engine, const char* library) {
    engine.handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!engine.handle) {
        std::printf("FAIL can't load %s: %s\n", library, dlerror());
        return false;
    }
    bool ok = resolve(engine, "OqvInitialize", engine.initialize) &&
              resolve(engine, "OqvUninitialize", engine.uninitialize) &&
              resolve(engine, "QueryDeviceListUpdates", engine.queryUpdates) &&
              resolve(engine, "ValidateSettings", engine.validate) && resolve(engine, "ApplySettings", engine.apply) &&
              resolve(engine, "EnableServices", engine.enableServices) &&
              resolve(engine, "DeviceListFirst", engine.devices) && resolve(engine, "TerminalsList", engine.terminals) &&
              resolve(engine, "OqvStatus", engine.status);
    for (const auto& identifier : orvel::kClassIdentifiers) {
        const ORVEL_GUID* guid = nullptr;
        ok = ok && resolve(engine, identifier.exportName, guid);
        // "UUID_DEVINTERFACE_USB_HUB" is printed as "USB_HUB".
        engine.classes[identifier.exportName + std::strlen("UUID_DEVINTERFACE_")] = guid;
    }
    return ok;
}

std::string className(const Engine& engine, const ORVEL_DEVICE* device) {
    for (const auto& [name, guid] : engine.classes) {
        if (std::memcmp(guid, &device->ClassGuid, sizeof *guid) == 0) {
            return name;
        }
    }
    return "UNKNOWN";
}

bool isHub(const Engine& engine, const ORVEL_DEVICE* device) { return className(engine, device) == "USB_HUB"; }

const char* text(const char* value) { return value ? value : ""; }

// What the window's device list holds once the engine's first pass is over:
// the first poll waits for that pass and hands the records over.
bool start(Engine& engine) {
    // As the window judges it: by the settings' state, not the return value.
    engine.initialize(nullptr);
    if (engine.status->SettingsState != OQV_SETTINGS_LOADED) {
        std::printf("FAIL OqvInitialize: settings state %llu, not loaded\n",
                    static_cast<unsigned long long>(engine.status->SettingsState));
        return false;
    }
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    engine.queryUpdates(&added, &removed);
    std::printf("STATUS enabled=%u settings=%llu\n", engine.status->ServiceEnabled,
                static_cast<unsigned long long>(engine.status->SettingsState));
    return true;
}

void list(const Engine& engine) {
    for (const ORVEL_DEVICE* d = *engine.devices; d; d = d->Next) {
        std::printf("DEVICE %s mask=%u path=%s name=%s\n", className(engine, d).c_str(), d->StationsMask,
                    text(d->Path), text(d->Name));
    }
    for (const ORVEL_TERMINAL* t = *engine.terminals; t; t = t->Next) {
        std::printf("TERMINAL %u user=%.*s\n", t->index, ORVEL_TEXT_FIELD_SIZE, t->DefaultUserName);
    }
}

bool atOrBelow(const char* path, const std::string& prefix) {
    const std::size_t n = prefix.size();
    return path && std::strncmp(path, prefix.c_str(), n) == 0 && (path[n] == '\0' || path[n] == '/');
}

struct Gift {
    unsigned workplace;
    std::string prefix;
};

// As a drop does: the engine judges the new mask first, then the record
// takes it. Hubs go first, so that what is plugged into one is judged
// against its hub's new workplace.
bool give(Engine& engine, const std::vector<Gift>& gifts) {
    bool ok = true;
    for (const bool hubs : {true, false}) {
        for (ORVEL_DEVICE* d = *engine.devices; d; d = d->Next) {
            if (isHub(engine, d) != hubs) {
                continue;
            }
            for (const Gift& gift : gifts) {
                if (!atOrBelow(d->Path, gift.prefix)) {
                    continue;
                }
                const std::uint32_t mask = 1u << (gift.workplace - 1);
                bool unused = false;
                if (const ORVEL_DEVICE* refused = engine.validate(d, mask, &unused)) {
                    std::printf("FAIL ValidateSettings refused %s for workplace %u (deciding record %s)\n",
                                text(d->Path), gift.workplace, text(refused->Path));
                    ok = false;
                    continue;
                }
                d->StationsMask = mask;
                std::printf("GIVEN workplace=%u %s path=%s\n", gift.workplace, className(engine, d).c_str(),
                            text(d->Path));
            }
        }
    }
    return ok;
}

bool setAccount(Engine& engine, unsigned workplace, const std::string& user) {
    for (ORVEL_TERMINAL* t = *engine.terminals; t; t = t->Next) {
        if (t->index == workplace) {
            std::snprintf(t->DefaultUserName, sizeof t->DefaultUserName, "%s", user.c_str());
            return true;
        }
    }
    std::printf("FAIL no workplace record %u for account %s\n", workplace, user.c_str());
    return false;
}

bool splitAt(const char* argument, unsigned& workplace, std::string& rest) {
    const char* equals = std::strchr(argument, '=');
    if (!equals) {
        return false;
    }
    workplace = static_cast<unsigned>(std::strtoul(argument, nullptr, 10));
    rest = equals + 1;
    return workplace >= 1 && workplace <= 32;
}

int usage() {
    std::fprintf(stderr,
                 "usage: vm_driver LIBRARY list\n"
                 "       vm_driver LIBRARY apply [--give N=PATH[,PATH]]... [--account N=USER]... "
                 "[--switch on|off] [--reboot]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[2];
    std::vector<Gift> gifts;
    std::map<unsigned, std::string> accounts;
    std::string switchTo;
    bool reboot = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        unsigned workplace = 0;
        std::string rest;
        if (option == "--give" && i + 1 < argc && splitAt(argv[++i], workplace, rest)) {
            for (std::size_t from = 0; from <= rest.size();) {
                const std::size_t comma = std::min(rest.find(',', from), rest.size());
                gifts.push_back({workplace, rest.substr(from, comma - from)});
                from = comma + 1;
            }
        } else if (option == "--account" && i + 1 < argc && splitAt(argv[++i], workplace, rest)) {
            accounts[workplace] = rest;
        } else if (option == "--switch" && i + 1 < argc) {
            switchTo = argv[++i];
        } else if (option == "--reboot") {
            reboot = true;
        } else {
            return usage();
        }
    }
    if ((command != "list" && command != "apply") || (!switchTo.empty() && switchTo != "on" && switchTo != "off")) {
        return usage();
    }

    Engine engine;
    if (!load(engine, argv[1]) || !start(engine)) {
        return 1;
    }
    if (command == "list") {
        list(engine);
        engine.uninitialize();
        return 0;
    }

    bool ok = give(engine, gifts);
    for (const auto& [workplace, user] : accounts) {
        ok = setAccount(engine, workplace, user) && ok;
    }
    if (!ok) {
        return 1;
    }
    bool needReboot = false;
    const int applied = engine.apply(&needReboot);
    std::printf("APPLY %s needReboot=%d\n", applied == 0 ? "ok" : "failed", needReboot ? 1 : 0);
    if (applied != 0) {
        return 1;
    }
    if (!switchTo.empty()) {
        const bool enable = switchTo == "on";
        std::printf("SWITCH calling EnableServices(%s, %s)\n", enable ? "true" : "false", reboot ? "true" : "false");
        const auto begun = std::chrono::steady_clock::now();
        const bool switched = engine.enableServices(enable, reboot);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        std::printf("SWITCH %s after %.1f s: enabled=%u rebootPending=%u\n", switched ? "ok" : "failed", seconds,
                    engine.status->ServiceEnabled, engine.status->RebootPending);
        if (!switched) {
            return 1;
        }
    }
    engine.uninitialize();
    return 0;
}
