#include "trustedpath.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

static QString accountName(uid_t uid)
{
    const passwd *account = getpwuid(uid);
    return account ? QFile::decodeName(account->pw_name)
                   : QLatin1String("uid ") + QString::number(uid);
}

QString untrustedReason(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QLatin1String("cannot be examined (") +
               QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    const QFileInfo file(path);
    const QString leadsTo =
        file.isSymLink()
            ? QLatin1String("leads to ") + file.canonicalFilePath() + QLatin1String(", which ")
            : QString();
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return leadsTo + QLatin1String("belongs to ") + accountName(status.st_uid) +
               QLatin1String(", neither you nor the system");
    if (status.st_mode & S_IWOTH)
        return leadsTo + QLatin1String("is writable by everyone");
    return QString();
}

QString ownerName(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return accountName(status.st_uid);
}
