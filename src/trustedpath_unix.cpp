/*
 * Judges a path by stat, which follows links, so the owner and mode are those of the link's
 * target. The owner is checked before the mode, and only the first objection is reported.
 */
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
    // An id without an account entry still gets a name: 1234 gives "uid 1234".
    const passwd *account = getpwuid(uid);
    return account ? QFile::decodeName(account->pw_name)
                   : QLatin1String("uid ") + QString::number(uid);
}

QString untrustedReason(const QString &path)
{
    struct stat status;
    // A dangling link also fails with ENOENT and so counts as nothing there; other failures, such
    // as EACCES, become a reason.
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT
                   ? QString()
                   : QLatin1String("cannot be examined (") +
                         QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    QString reason;
    if (status.st_uid != geteuid() && status.st_uid != 0)
        reason = QLatin1String("belongs to ") + accountName(status.st_uid) +
                 QLatin1String(", neither you nor the system");
    else if (status.st_mode & S_IWOTH)
        reason = QStringLiteral("is writable by everyone");
    const QFileInfo file(path);
    // Names the target, since the owner or mode reported is not the link's own.
    if (!reason.isEmpty() && file.isSymLink())
        reason = QLatin1String("leads to ") + file.canonicalFilePath() + QLatin1String(", which ") +
                 reason;
    return reason;
}

QString ownerName(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return accountName(status.st_uid);
}
