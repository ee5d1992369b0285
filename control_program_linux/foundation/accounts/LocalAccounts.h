#pragma once

#include <QString>
#include <QStringList>

// The accounts a workplace can log on with by itself, judged by the very rule
// the service writes LightDM's drop-in by, over the machine's user database
// (NSS: files, LDAP, sssd alike). ORVEL_PASSWD_FILE names a passwd-format
// file to read instead, ORVEL_LOGIN_DEFS the file that holds UID_MIN
// (/etc/login.defs); both are read once, and tests give their own so.
namespace LocalAccounts {

// The local accounts the service would log a workplace on with, in the
// database's order, each once.
QStringList names();

// Why the service would not log a workplace on with this account (a domain
// account when `domain` is not empty), in its own words; empty when it would.
// An empty account name means no automatic login: nothing to refuse.
QString refusal(const QString& user, const QString& domain);

// The name the service would log the workplace on with, in the form that
// resolves ("erin@corp.example" where the database knows that and not
// "corp.example\erin"); empty when it would not log it on.
QString loginName(const QString& user, const QString& domain);

}  // namespace LocalAccounts
