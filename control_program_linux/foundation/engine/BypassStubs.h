#pragma once

#include <QString>

// Entry points whose work exists only on another operating system. Nothing in
// this program calls them; they keep their fixed results in one place.
namespace BypassStubs {

bool MTMG_StartStations();
bool hasMinidumps();
bool reportMinidumps();
bool minidumpEnabled();
QString minidumpDir();
int isWinLoginScreenInstalled();
int adminWinLoginScreenSetup();
int adminWinLoginScreenRestore();
int adminSvHostProxySetup();
int startWinMgmt();
void checkStartFromService();
bool checkRebootRequired();
void checkWpn(int argc, char** argv);
void checkUnload(int argc, char** argv);

}  // namespace BypassStubs
