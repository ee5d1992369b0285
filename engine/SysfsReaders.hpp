#pragma once

// Small readers the enumerators share.

#include <string>
#include <sys/types.h>

struct udev_device;

// Every file the engine reads from sysfs, /proc or ALSA's status folder is
// opened without waiting (a FIFO would hold the engine's call lock for ever)
// and read only when it is a regular file, as sysfs and proc attributes are
// (a device such as /dev/zero never ends), and never beyond the caller's bound.

// Reads directory + "/" + attribute. Trim mode: at most size - 1 bytes,
// NUL-terminated, trailing white space removed; -1 and an empty buffer when the
// file cannot be opened or is no regular file; the remaining length otherwise.
// Raw mode: at most size bytes, nothing terminated; -1 with the buffer
// untouched when the file cannot be opened or is no regular file; the number of
// bytes read otherwise.
ssize_t readSysfsData(const char* directory, const char* attribute, char* buffer, std::size_t size, bool trim);

// The file's first `limit` bytes at most; false, with the text empty, when it
// cannot be opened or is no regular file.
bool readBoundedFile(const std::string& path, std::size_t limit, std::string& text);

// A descriptor (close-on-exec, open without waiting) of the file when it is a
// regular one; -1 otherwise.
int openRegularFile(const std::string& path);

// One read of at most `size` bytes from the start of an open file, which
// sysfs and proc make afresh for such a read: the number of bytes read, or -1.
ssize_t readFromStart(int fd, char* buffer, std::size_t size);

// The device's udev property of that name, or the empty text.
std::string readPropertyFromUdev(udev_device* device, const char* name);

// A plain non-negative decimal number that fits an int, as sysfs names and
// attributes give them; -1 otherwise.
int parseDecimal(const std::string& text);
