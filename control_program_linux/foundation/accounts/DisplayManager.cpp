/*
 * Works out which display manager the machine starts and puts into words what that means for
 * automatic logins. running() reads the systemd link and the default file once, under
 * systemRoot(), and passes both texts to identify(). identify() cuts each text down to a bare
 * program name with bareName() and maps it with byName(). autoLoginRefusal() and summary() turn
 * the resulting Running into translated sentences.
 */
#include "foundation/accounts/DisplayManager.h"

#include <QCoreApplication>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

// The program's name without its folder and a unit's ".service".
QString bareName(QString text) {
    // Trimming first keeps a trailing newline or space in the file from blocking the ".service"
    // match.
    text = text.trimmed();
    // lastIndexOf gives -1 when there is no slash, so mid(0) keeps the whole text:
    // "/lib/systemd/system/gdm.service" becomes "gdm.service" and then "gdm" once the 8 characters
    // of ".service" are chopped.
    text = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (text.endsWith(QLatin1String(".service")))
        text.chop(8);
    return text;
}

// Both "gdm3" and "gdm" count as GDM; any other non-empty name becomes Kind::Other and keeps its
// own spelling for the messages.
DisplayManager::Running byName(const QString& name) {
    using DisplayManager::Kind;
    if (name == QLatin1String("lightdm"))
        return {Kind::LightDm, QStringLiteral("LightDM")};
    if (name == QLatin1String("gdm3") || name == QLatin1String("gdm"))
        return {Kind::Gdm, QStringLiteral("GDM")};
    if (name == QLatin1String("sddm"))
        return {Kind::Sddm, QStringLiteral("SDDM")};
    return {Kind::Other, name};
}

QString systemRoot() {
    const QString root = qEnvironmentVariable("ORVEL_SYSTEM_ROOT");
    return root.isEmpty() ? QStringLiteral("/") : root;
}

}  // namespace

DisplayManager::Running DisplayManager::identify(const QString& unitLinkTarget, const QString& defaultFileText) {
    // The file is read only when the link target reduces to nothing; if both are empty the result
    // is the default Running, which is Kind::None with an empty name.
    if (const QString unit = bareName(unitLinkTarget); !unit.isEmpty())
        return byName(unit);
    // The file names the program on its first line.
    if (const QString program = bareName(defaultFileText.section(QLatin1Char('\n'), 0, 0)); !program.isEmpty())
        return byName(program);
    return {};
}

const DisplayManager::Running& DisplayManager::running() {
    // The lambda runs only on the first call, and C++ makes that initialization thread-safe; later
    // changes to the files or to ORVEL_SYSTEM_ROOT are never seen.
    static const Running manager = [] {
        const std::filesystem::path root = systemRoot().toStdString();
        std::error_code error;
        const std::filesystem::path link =
            std::filesystem::read_symlink(root / "etc/systemd/system/display-manager.service", error);
        QFile file(QString::fromStdString((root / "etc/X11/default-display-manager").string()));
        // A line names the program; more is no such file.
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4096)) : QString();
        return identify(error ? QString() : QString::fromStdString(link.string()), text);
    }();
    return manager;
}

QString DisplayManager::autoLoginRefusal(const Running& manager, int workplace) {
    switch (manager.kind) {
    case Kind::LightDm:
        return {};
    case Kind::Gdm:
        // Only workplace 1 gets the text about GDM's own settings; every other number, 0 and
        // negatives included, gets the second text.
        return workplace == 1 ? QCoreApplication::translate("DisplayManager", "GDM takes its automatic login from its own settings (/etc/gdm3/daemon.conf), "
                                   "never from this program's")
                              : QCoreApplication::translate("DisplayManager", "GDM logs on by itself only at the first workplace");
    case Kind::Sddm:
        return QCoreApplication::translate("DisplayManager", "SDDM logs no workplace on by itself");
    case Kind::Other:
        return QCoreApplication::translate("DisplayManager", "the display manager is %1, and only LightDM logs workplaces on by themselves").arg(manager.name);
    case Kind::None:
        break;
    }
    // Kind::None reaches this point by breaking out of the switch.
    return QCoreApplication::translate("DisplayManager", "no display manager is set up to start, so nothing logs the workplace on");
}

QString DisplayManager::summary(const Running& manager) {
    switch (manager.kind) {
    case Kind::LightDm:
        return QCoreApplication::translate("DisplayManager", "Display manager: LightDM, which logs each workplace with an account on by itself");
    case Kind::Gdm:
        return QCoreApplication::translate("DisplayManager", "Display manager: GDM, which shows a login screen on every workplace and logs none on by itself "
                  "from this program's accounts");
    case Kind::Sddm:
        return QCoreApplication::translate("DisplayManager", "Display manager: SDDM, which shows a login screen on every workplace and logs none on by itself");
    case Kind::Other:
        return QCoreApplication::translate("DisplayManager", "Display manager: %1, which logs no workplace on by itself from this program's accounts")
            .arg(manager.name);
    case Kind::None:
        break;
    }
    return QCoreApplication::translate("DisplayManager", "No display manager is set up to start: no workplace shows a login screen");
}
