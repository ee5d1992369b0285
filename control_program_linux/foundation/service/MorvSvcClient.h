#pragma once

#include <string>

#include <QByteArray>

// The control program's client of the service's privileged file operations
// and reboot. Every function returns an error text that is empty on success;
// nothing is thrown.
using ServiceErrorText = std::string;

namespace MorvSvcClient {

// What every call returns while there is no bus or the service is not on it.
// The connection is tried again by the next call.
inline constexpr const char* kCantConnect = "Can't connect to morvsvc service";

// `interactive` lets polkit ask the person at the screen for a password when
// the caller is neither root nor an administrator; after one refusal the
// calls of the run no longer ask. A mode of 0 or less sets no permissions.
ServiceErrorText createDir(const std::string& path, bool interactive, int mode);
ServiceErrorText setPermissions(const std::string& path, bool interactive, int mode);
ServiceErrorText removePath(const std::string& path, bool interactive);
ServiceErrorText reboot();
// Creates the file empty (or empties it).
ServiceErrorText createFile(const std::string& path, bool interactive, int mode);
ServiceErrorText writeFile(const std::string& path, const QByteArray& data, bool interactive);
// A missing file reads as no bytes and no error. On failure `out` is left as it was.
ServiceErrorText readFile(const std::string& path, QByteArray& out, bool interactive);

// Whether the service owns its name on the system bus.
bool serviceRunning();

}  // namespace MorvSvcClient
