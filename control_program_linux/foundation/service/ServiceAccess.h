#pragma once

#include <QString>

// Why the control program cannot work with the service, told so that the
// person at the screen knows what mends it.
namespace ServiceAccess {

enum class Problem {
    None,
    ServiceNotRunning,  // nobody serves morvsvc's name on the system bus
    NotAllowed,         // the service refused the caller
    Other,
};

struct Finding {
    Problem problem = Problem::None;
    // The group whose members need no password, when the service named one.
    QString adminGroup;
};

// What a failure text of the data store or the service client means; asks
// the bus whether the service runs.
Finding diagnose(const QString& failure);

// The title and the text of the box that tells a ServiceNotRunning or
// NotAllowed finding, with the command that mends it.
QString title(const Finding& finding);
QString text(const Finding& finding);

}  // namespace ServiceAccess
