#pragma once

#include <QString>

// The display manager that starts the machine's login screens, and which of
// the workplaces it logs on by itself: the service writes automatic logins
// only in LightDM's own words, and only LightDM logs a seat other than seat0
// on by itself. Looked up as systemd starts it: the display-manager.service
// link, else Debian's /etc/X11/default-display-manager; both under
// ORVEL_SYSTEM_ROOT (default "/"), read once, which tests give a folder of
// their own.
namespace DisplayManager {

enum class Kind { None, LightDm, Gdm, Sddm, Other };

struct Running {
    Kind kind = Kind::None;
    // "LightDM", "GDM", "SDDM", or the name the machine gives another one.
    QString name;
};

// From the target of the display-manager.service link (empty when there is
// none) and the text of /etc/X11/default-display-manager (empty when there
// is none); the link decides, as it is what systemd starts.
Running identify(const QString& unitLinkTarget, const QString& defaultFileText);

// The display manager of this machine.
const Running& running();

// Why the workplace's account is not logged on by itself under the display
// manager; empty when it is.
QString autoLoginRefusal(const Running& manager, int workplace);

// One line for the window: which display manager runs and what it does with
// the workplaces' accounts.
QString summary(const Running& manager);

}  // namespace DisplayManager
