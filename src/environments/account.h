#ifndef ENVIRONMENTS_ACCOUNT_H
#define ENVIRONMENTS_ACCOUNT_H

#include <QString>

#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

// The home folder that the user's account names, for when the environment names none
// (HOME unset makes Qt's home the root); empty where the platform always has one.
QString accountHome();

#ifndef Q_OS_WIN
// The name of the account `uid`, as the user knows it, or "uid N" where it has none.
// Each lookup reads the account database: it is read once an account.
QString accountName(uid_t uid);
#endif

#endif
