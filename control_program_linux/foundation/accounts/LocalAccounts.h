#pragma once

#include <QStringList>

// The local accounts of the machine, read from the user database through the
// C library (NSS: files, LDAP, sssd alike). ORVEL_PASSWD_FILE, read once,
// names a passwd-format file to read instead; tests give their own users so.
namespace LocalAccounts {

// Login names of the accounts of people: user ids from 1000 up, without the
// overflow id 65534 ("nobody") and above. In the database's order, each name
// once.
QStringList names();

}  // namespace LocalAccounts
