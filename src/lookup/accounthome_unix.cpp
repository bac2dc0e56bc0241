/*
 * Reads the home folder from the password entry of the real user ID.
 */
#include "lookup/accounthome.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

QString accountHome()
{
    const passwd *account = getpwuid(getuid());
    return account ? QFile::decodeName(account->pw_dir) : QString();
}
