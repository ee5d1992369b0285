#include "ConfigStore.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>

#include <boost/json/serialize.hpp>

#include "AtomicFile.hpp"
#include "JsonText.hpp"
#include "PasswordMask.hpp"
#include "ServiceError.hpp"
#include "UniqueFd.hpp"

namespace fs = std::filesystem;

namespace com::tavolab {
namespace {

constexpr const char* kSettingsName = "morvqv_settings.json";
constexpr const char* kFlagName = "seat_info_updated";

// What read_config makes of a stored value.
std::string maskedText(boost::json::value value) {
    maskPasswords(value);
    return boost::json::serialize(value);
}

// The lines of what the descriptor holds, joined without their line breaks;
// empty after a read error.
std::string joinedLines(int fd, std::size_t expectedSize) {
    std::string text;
    text.reserve(expectedSize);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {};
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// Whether a file of this status may still change without a change of its
// times: the kernel stamps files from a clock that advances in ticks (of at
// most 10 ms), so a write within the tick of the last one, of the same size,
// leaves the status as it was. A copy is trusted only of a file that has
// been still for longer (a clock set back counts as not).
bool mayChangeUnseen(const struct stat& st) {
    constexpr std::int64_t kStillFor = 100'000'000;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now) - std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)) < kStillFor;
}

}  // namespace

ConfigStore::ConfigStore(std::string configDir)
    : configDir_(std::move(configDir)),
      settingsPath_(configDir_ + "/" + kSettingsName),
      flagPath_(configDir_ + "/" + kFlagName) {}

void ConfigStore::checkConfigSize(std::size_t size) {
    if (size > kMaxConfigBytes) {
        throwServiceError("Configuration is too large: " + std::to_string(size) + " bytes, at most " +
                          std::to_string(kMaxConfigBytes));
    }
}

void ConfigStore::ensureConfigDir() {
    const fs::file_status status = fs::status(configDir_);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            throwServiceError(configDir_ + " is not directory!");
        }
        return;
    }
    fs::create_directories(configDir_);
}

void ConfigStore::validateJson(const std::string& text) {
    try {
        parseStrictJson(text);
    } catch (const std::runtime_error& e) {
        throwServiceError(e.what());
    }
}

void ConfigStore::writeConfigFile(const std::string& name, const std::string& text) {
    const std::string path = configDir_ + "/" + name;
    UniqueFd dir(::open(configDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        throwServiceError("Can't open " + path);
    }
    // 0600: the file holds the workplaces' passwords.
    switch (writeFileAtomically(dir.get(), name, text.data(), text.size(), 0600, static_cast<gid_t>(-1))) {
        case AtomicWriteResult::Written:
            return;
        case AtomicWriteResult::CantOpen:
            throwServiceError("Can't open " + path);
        case AtomicWriteResult::CantWrite:
            throwServiceError("Error writing " + path);
    }
}

void ConfigStore::saveConfig(const std::string& config) {
    checkConfigSize(config.size());
    std::lock_guard<std::mutex> guard(mutex_);
    ensureConfigDir();
    boost::json::value value;
    try {
        value = parseStrictJson(config);
        // Whatever is stored must come back from read_config as JSON.
        requireFiniteNumbers(value);
    } catch (const std::runtime_error& e) {
        throwServiceError(e.what());
    }
    if (const auto key = duplicateWorkplaceKey(config)) {
        throwServiceError("Key '" + *key + "' appears twice in the workplace records");
    }
    std::string text = config;
    boost::json::value stored;
    try {
        stored = parseStrictJson(readSettingsFile());
    } catch (const std::runtime_error&) {
        // Nothing usable stored: a masked password then becomes no password.
    }
    if (restoreMaskedPasswords(value, stored)) {
        text = boost::json::serialize(value);
        // A restored password may be longer than the mask.
        checkConfigSize(text.size());
    }
    // Masking lengthens short passwords: a text that read_config could not
    // give back to anyone is not stored.
    const std::size_t maskedSize = maskedText(value).size();
    if (maskedSize > kMaxConfigBytes) {
        throwServiceError("Configuration is too large: " + std::to_string(maskedSize) +
                          " bytes with its passwords masked, at most " + std::to_string(kMaxConfigBytes));
    }
    // The flag first: a crash between the two writes then leaves the old
    // settings flagged, which are attached once more, and never new settings
    // that the next shutdown would not attach.
    setSeatInfoUpdated(true);
    // A file written within the same clock tick and of the same size may
    // even get the inode of the one it replaces: its status alone would not
    // show the change.
    maskedCopy_.reset();
    writeConfigFile(kSettingsName, text);
}

UniqueFd ConfigStore::openSettingsFile() {
    ensureConfigDir();
    return UniqueFd(::open(settingsPath_.c_str(), O_RDONLY | O_CLOEXEC));
}

std::string ConfigStore::readSettingsFile() {
    const UniqueFd fd = openSettingsFile();
    if (!fd.valid()) {
        return "{}";
    }
    return joinedLines(fd.get(), 0);
}

const std::string& ConfigStore::readConfig() {
    static const std::string kNothingStored = "{}";
    const UniqueFd fd = openSettingsFile();
    if (!fd.valid()) {
        return kNothingStored;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throwServiceError("Error reading morvqv settings file");
    }
    // The descriptor's own status: what is read below is this file, and a
    // write after the status was taken changes it for the next call.
    if (maskedCopy_ && maskedCopy_->settled && maskedCopy_->device == st.st_dev && maskedCopy_->inode == st.st_ino &&
        maskedCopy_->size == st.st_size && sameTime(maskedCopy_->modified, st.st_mtim) &&
        sameTime(maskedCopy_->changed, st.st_ctim)) {
        return maskedCopy_->text;
    }
    maskedCopy_.reset();
    const std::string text = joinedLines(fd.get(), static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
    if (text.empty()) {
        throwServiceError("Error reading morvqv settings file");
    }
    boost::json::value value;
    try {
        value = parseStrictJson(text);
    } catch (const std::runtime_error& e) {
        throwServiceError(e.what());
    }
    // Made from the value, never the stored text: what the value does not
    // hold (the other of two equal keys) must not reach the caller unmasked.
    std::string masked = maskedText(std::move(value));
    // Masking lengthens short passwords; the reply must stay within what a
    // caller may store again, and far within what the bus carries.
    checkConfigSize(masked.size());
    maskedCopy_ = MaskedCopy{!mayChangeUnseen(st), st.st_dev,  st.st_ino, st.st_size,
                             st.st_mtim,           st.st_ctim, std::move(masked)};
    return maskedCopy_->text;
}

void ConfigStore::removeLeftovers() {
    UniqueFd dir(::open(configDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        removeAtomicWriteLeftovers(dir.get(), 0);
    }
}

bool ConfigStore::dropStoredPasswords() {
    std::lock_guard<std::mutex> guard(mutex_);
    const UniqueFd fd(::open(settingsPath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    const std::string text = joinedLines(fd.get(), 0);
    boost::json::value value;
    try {
        value = parseStrictJson(text);
    } catch (const std::runtime_error&) {
        return false;
    }
    // The parsed value keeps one of two equal keys: the rewrite drops the
    // other, and a password with it.
    if (!clearPasswords(value) && !duplicateWorkplaceKey(text)) {
        return false;
    }
    maskedCopy_.reset();
    writeConfigFile(kSettingsName, boost::json::serialize(value));
    return true;
}

void ConfigStore::setSeatInfoUpdated(bool updated) {
    if (updated) {
        writeConfigFile(kFlagName, "1");
    } else {
        ::unlink(flagPath_.c_str());
    }
}

bool ConfigStore::isSeatInfoUpdated() const {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(flagPath_, ec);
    return !ec && fs::exists(status);
}

}  // namespace com::tavolab
