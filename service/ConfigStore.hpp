#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "UniqueFd.hpp"

namespace com::tavolab {

// The configuration folder: the settings file (the JSON text the engine
// prints) and the flag file that says the seats still have to be attached.
class ConfigStore {
public:
    // The most a configuration text may hold, stored or read; a workplace
    // configuration is a few kilobytes.
    static constexpr std::size_t kMaxConfigBytes = std::size_t{4} << 20;

    explicit ConfigStore(std::string configDir);

    // Raises the service error for a text of more than kMaxConfigBytes.
    static void checkConfigSize(std::size_t size);

    // Checks the text (also that no key appears twice in the root object or
    // the workplace records, and that read_config can give it back once its
    // passwords are masked), keeps the stored password wherever an entry
    // carries the password mask, sets the flag and then writes the file
    // atomically (mode 0600).
    void saveConfig(const std::string& config);
    // The text made from the stored value with every password replaced by
    // the mask; "{}" when nothing is stored yet. Made once per change of the
    // file: anyone may call read_config, as often as they like. Called in
    // one thread only; the text stays valid until the next call or save.
    const std::string& readConfig();
    // Removes what interrupted writes left in the folder.
    void removeLeftovers();
    // Rewrites a settings file that holds workplace passwords without them
    // (nothing logs on with them), its flag left as it is; returns whether
    // it did. A file that is missing or no JSON is left alone. Raises the
    // service error when the rewrite fails.
    bool dropStoredPasswords();

    void ensureConfigDir();
    // Raises the service error with the parser's message.
    void validateJson(const std::string& text);
    // The settings file's lines joined, "{}" when it can't be opened, empty
    // after a read error.
    std::string readSettingsFile();
    // true writes the flag file, raising the service error when it can't;
    // false removes it.
    void setSeatInfoUpdated(bool updated);
    bool isSeatInfoUpdated() const;

    // Serialises writes of the settings and the flag file with the seat
    // attachment, which reads the one and removes the other.
    std::mutex& mutex() { return mutex_; }

private:
    void writeConfigFile(const std::string& name, const std::string& text);
    // The settings file opened for reading; invalid when it can't be.
    UniqueFd openSettingsFile();

    // The settings file's masked text, with what identified the file when it
    // was read. A change of the file by any route (a save of this store,
    // another process writing or replacing it) changes one of them.
    struct MaskedCopy {
        // Unsettled, it is made again at the next call.
        bool settled;
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        std::string text;
    };
    std::optional<MaskedCopy> maskedCopy_;

    std::string configDir_;
    std::string settingsPath_;
    std::string flagPath_;
    std::mutex mutex_;
};

}  // namespace com::tavolab
