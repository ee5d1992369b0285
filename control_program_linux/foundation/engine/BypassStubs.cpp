/*
 * Gives each entry point a fixed result and records in the debug output that the real work was
 * skipped. Most go through logAndReturn, which writes both a step line and a result line.
 * checkStartFromService, checkRebootRequired and checkWpn write one line each, and checkUnload
 * writes one only when an unload option is on the command line.
 */
#include "foundation/engine/BypassStubs.h"

#include "foundation/log/Bypass.h"

#include <cstring>

namespace BypassStubs {
namespace {

// T is deduced from the result argument, so each literal passed must already have the caller's
// return type, as true, 0 and QString() do here.
template <typename T>
T logAndReturn(const char* name, T result) {
    Bypass::log(QString::fromLatin1(name));
    Bypass::ret(QString::fromLatin1(name));
    return result;
}

}  // namespace

bool MTMG_StartStations() { return logAndReturn("MTMG_StartStations", true); }
bool hasMinidumps() { return logAndReturn("hasMinidumps", false); }
bool reportMinidumps() { return logAndReturn("reportMinidumps", false); }
bool minidumpEnabled() { return logAndReturn("minidumpEnabled", false); }
QString minidumpDir() { return logAndReturn("minidumpDir", QString()); }
int isWinLoginScreenInstalled() { return logAndReturn("isWinLoginScreenInstalled", 0); }
int adminWinLoginScreenSetup() { return logAndReturn("adminWinLoginScreenSetup", 0); }
int adminWinLoginScreenRestore() { return logAndReturn("adminWinLoginScreenRestore", 0); }
int adminSvHostProxySetup() { return logAndReturn("adminSvHostProxySetup", 0); }
int startWinMgmt() { return logAndReturn("startWinMgmt", 0); }

void checkStartFromService() { Bypass::log(QStringLiteral("checkStartFromService")); }

bool checkRebootRequired() {
    Bypass::ret(QStringLiteral("checkRebootRequired"));
    return false;
}

void checkWpn(int, char**) { Bypass::log(QStringLiteral("void checkWpn(int argc, char** argv)")); }

void checkUnload(int argc, char** argv) {
    // Starts at 1 to skip the program name; only an exact "-unload" or "-unloadAll" matches, and
    // the first match ends the scan, so at most one line is written.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-unload") == 0 || std::strcmp(argv[i], "-unloadAll") == 0) {
            Bypass::log(QStringLiteral("void checkUnload(int argc, char** argv)"));
            return;
        }
    }
}

}  // namespace BypassStubs
