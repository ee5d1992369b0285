/*
 * Answers questions about automatic login by handing names to com::tavolab routines over one
 * UserDatabase, built lazily in userDatabase(). names() lists the candidate accounts, while
 * refusal() and loginName() each run checkAutoLoginAccount on a user and domain pair.
 */
#include "foundation/accounts/LocalAccounts.h"

#include "morvsvc/AutoLoginAccounts.hpp"

#include <QByteArray>

namespace {

// What the settings of this run name, read once.
const com::tavolab::UserDatabase& userDatabase() {
    // The database is built once, on first use. Because IsSet is tested, an ORVEL_LOGIN_DEFS that
    // is set but empty is passed on empty instead of falling back to /etc/login.defs.
    static const com::tavolab::UserDatabase users(qEnvironmentVariable("ORVEL_PASSWD_FILE").toStdString(),
                                                  qEnvironmentVariableIsSet("ORVEL_LOGIN_DEFS")
                                                      ? qEnvironmentVariable("ORVEL_LOGIN_DEFS").toStdString()
                                                      : std::string("/etc/login.defs"));
    return users;
}

}  // namespace

QStringList LocalAccounts::names() {
    QStringList names;
    for (const std::string& name : com::tavolab::autoLoginLocalAccounts(userDatabase()))
        names << QString::fromStdString(name);
    return names;
}

// The names go to the engine, and from there to the service, as UTF-8.
QString LocalAccounts::refusal(const QString& user, const QString& domain) {
    if (user.isEmpty())
        return {};
    const com::tavolab::AutoLoginVerdict verdict =
        com::tavolab::checkAutoLoginAccount(userDatabase(), {user.toStdString(), domain.toStdString()});
    // A verdict that is used yields an empty string, so callers can test isEmpty() for acceptance.
    return verdict.used() ? QString() : QString::fromStdString(verdict.reason);
}

QString LocalAccounts::loginName(const QString& user, const QString& domain) {
    if (user.isEmpty())
        return {};
    return QString::fromStdString(
        com::tavolab::checkAutoLoginAccount(userDatabase(), {user.toStdString(), domain.toStdString()}).loginName);
}
