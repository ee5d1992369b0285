#pragma once

#include <cstddef>
#include <mutex>
#include <string>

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
    // the mask; "{}" when nothing is stored yet.
    std::string readConfig();
    // Removes what interrupted writes left in the folder.
    void removeLeftovers();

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

    std::string configDir_;
    std::string settingsPath_;
    std::string flagPath_;
    std::mutex mutex_;
};

}  // namespace com::tavolab
