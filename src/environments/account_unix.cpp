/*
 * Looks accounts up in the system's database with getpwuid and decodes the names it gives as file
 * names.
 */
#include "environments/account.h"

#include <QFile>
#include <QHash>

#include <pwd.h>
#include <unistd.h>

QString accountHome()
{
    const passwd *account = getpwuid(getuid());
    return account ? QFile::decodeName(account->pw_dir) : QString();
}

QString accountName(uid_t uid)
{
    static QHash<uid_t, QString> known;
    const auto found = known.constFind(uid);
    if (found != known.constEnd())
        return *found;
    const passwd *account = getpwuid(uid);
    // A failed lookup is kept as well, so "uid 1234" stays until the process ends.
    return known[uid] = account ? QFile::decodeName(account->pw_name)
                                : QLatin1String("uid ") + QString::number(uid);
}
