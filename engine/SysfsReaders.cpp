/*
 * Reads files from sysfs, /proc and ALSA's status folder. openRegularFile opens each file without
 * waiting and turns away anything that is no regular file; readSysfsData and readBoundedFile build
 * on it. The file-local readFully gathers an attribute that arrives in pieces, and readFromStart
 * rereads a descriptor kept open.
 */
#include "SysfsReaders.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads until the count is reached or the file ends; sysfs may deliver an
// attribute in several pieces.
ssize_t readFully(int fd, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, count - done);
        // An interrupted read is retried. An error or end of file ends the loop with the bytes
        // gathered so far, so an error before any data gives 0, never -1.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ssize_t readFromStart(int fd, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        // pread at offset 0 leaves the file position alone, so each call reads the file again from
        // its start.
        n = ::pread(fd, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t readSysfsData(const char* directory, const char* attribute, char* buffer, std::size_t size, bool trim) {
    const int fd = openRegularFile(std::string(directory) + "/" + attribute);
    if (fd < 0) {
        if (trim && size > 0) {
            buffer[0] = '\0';
        }
        return -1;
    }
    if (!trim) {
        const ssize_t n = readFully(fd, buffer, size);
        ::close(fd);
        return n;
    }
    if (size == 0) {
        // No room even for the terminating NUL.
        ::close(fd);
        return 0;
    }
    // One byte is kept for the NUL. With size 8 and a file holding "42\n", length is 3, and
    // trimming leaves "42" with length 2.
    ssize_t length = readFully(fd, buffer, size - 1);
    ::close(fd);
    buffer[length] = '\0';
    while (length > 0 && isTrailingSpace(buffer[length - 1])) {
        buffer[--length] = '\0';
    }
    return length;
}

bool readBoundedFile(const std::string& path, std::size_t limit, std::string& text) {
    text.clear();
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return false;
    }
    text.resize(limit);
    text.resize(static_cast<std::size_t>(readFully(fd, text.data(), limit)));
    ::close(fd);
    return true;
}

std::string readPropertyFromUdev(udev_device* device, const char* name) {
    const char* value = device ? udev_device_get_property_value(device, name) : nullptr;
    return value ? value : "";
}

int parseDecimal(const std::string& text) {
    // At most nine digits keeps the value within an int, so atoi cannot overflow. A leading zero
    // is accepted: "0123" gives 123.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::atoi(text.c_str());
}
