/*
 * Turns a failure text into a Finding by asking, in this order, whether the service is on the bus,
 * whether the text carries the service's access-denied error, and whether the segment exists but
 * is closed to this user. title and text then build the message box for the first two problems.
 */
#include "foundation/service/ServiceAccess.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "foundation/service/MorvSvcClient.h"
#include "foundation/service/MorvSvcSharedMemory.h"
#include "morvsvc/WireNames.hpp"

namespace ServiceAccess {
namespace {

QString userName() {
    // Without a passwd entry for the user, the command shows the placeholder USER.
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("USER");
}

}  // namespace

Finding diagnose(const QString& failure) {
    Finding finding;
    // An empty text means no failure: the finding stays None.
    if (failure.isEmpty()) {
        return finding;
    }
    // Whatever the text says (the segment missing, no connection), a service
    // that is not on the bus is the cause to tell.
    if (!MorvSvcClient::serviceRunning()) {
        finding.problem = Problem::ServiceNotRunning;
        return finding;
    }
    // The service's refusal names the group: "... members of group 'sudo' ...".
    if (failure.contains(QLatin1String(com::tavolab::kAccessDeniedErrorName))) {
        finding.problem = Problem::NotAllowed;
        static const QRegularExpression group(QStringLiteral("members of group '([^']+)'"));
        const QRegularExpressionMatch match = group.match(failure);
        if (match.hasMatch()) {
            // Without a match the group stays empty, and text() gives the root-only message.
            finding.adminGroup = match.captured(1);
        }
        return finding;
    }
    // The segment whose mutex every step of the store takes is the group's.
    std::string group;
    if (MorvSvcSharedMemory::closedToThisUser(&group)) {
        finding.problem = Problem::NotAllowed;
        // The group may be empty when it could not be looked up, which again gives the root-only
        // message.
        finding.adminGroup = QString::fromStdString(group);
        return finding;
    }
    // Other gets no title or text: both return empty.
    finding.problem = Problem::Other;
    return finding;
}

QString title(const Finding& finding) {
    switch (finding.problem) {
    case Problem::ServiceNotRunning:
        return QCoreApplication::translate("ServiceAccess", "Service not running");
    case Problem::NotAllowed:
        return QCoreApplication::translate("ServiceAccess", "Access denied");
    default:
        return {};
    }
}

QString text(const Finding& finding) {
    switch (finding.problem) {
    case Problem::ServiceNotRunning:
        return QCoreApplication::translate(
            "ServiceAccess",
            "The $(BRANDUP) service morvsvc is not running, so the workplaces can't be managed.\n\n"
            "Start it as root:\n    systemctl start morvsvc\n"
            "and have it start with the machine:\n    systemctl enable morvsvc");
    case Problem::NotAllowed:
        if (finding.adminGroup.isEmpty()) {
            return QCoreApplication::translate(
                "ServiceAccess",
                "You may not manage the workplaces: on this machine only root may.\n\n"
                "Start the program as root, or have the service's administrators' group set "
                "(MORVSVC_ADMIN_GROUP in the morvsvc unit).");
        }
        // %1 appears twice and takes the group, %2 the user: group wheel and user operator give
        // "usermod -a -G wheel operator".
        return QCoreApplication::translate(
                   "ServiceAccess",
                   "You may not manage the workplaces: only root and the members of the group \"%1\" may.\n\n"
                   "An administrator adds you to the group with:\n    usermod -a -G %1 %2\n"
                   "then you log out and in again.")
            .arg(finding.adminGroup, userName());
    default:
        return {};
    }
}

}  // namespace ServiceAccess
