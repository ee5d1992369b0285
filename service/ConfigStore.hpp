#pragma once

#include <mutex>
#include <string>

namespace com::tavolab {

// The configuration folder: the settings file (the JSON text the engine
// prints) and the flag file that says the seats still have to be attached.
class ConfigStore {
public:
    explicit ConfigStore(std::string configDir);

    // Checks the text, keeps the stored password wherever an entry carries
    // the password mask, writes the file atomically (mode 0600) and sets the flag.
    void saveConfig(const std::string& config);
    // The stored text with every password replaced by the mask; "{}" when
    // nothing is stored yet.
    std::string readConfig();

    void ensureConfigDir();
    // Raises the service error with the parser's message.
    void validateJson(const std::string& text);
    // The settings file's lines joined, "{}" when it can't be opened, empty
    // after a read error.
    std::string readSettingsFile();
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
