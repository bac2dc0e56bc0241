#include "environments/trustedpath.h"
#include "run/shownname.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Each lookup reads the account database: once an account for a press is plenty.
static QString accountName(uid_t uid)
{
    static QHash<uid_t, QString> known;
    const auto found = known.constFind(uid);
    if (found != known.constEnd())
        return *found;
    const passwd *account = getpwuid(uid);
    return known[uid] = account ? QFile::decodeName(account->pw_name)
                                : QLatin1String("uid ") + QString::number(uid);
}

static bool usersOrSystems(uid_t uid)
{
    return uid == geteuid() || uid == 0;
}

static QString cannotExamine(int error)
{
    return QCoreApplication::translate("marvane", "cannot be examined (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

namespace {
// A descriptor of the file itself (O_PATH), closed when it goes.
class Handle
{
public:
    explicit Handle(int fd = -1) : fd(fd) {}
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    void reset(int other = -1)
    {
        if (fd >= 0)
            close(fd);
        fd = other;
    }
    int fd;
};

QByteArrayList parts(const QByteArray &path)
{
    QByteArrayList result;
    for (const QByteArray &part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            result << part;
    return result;
}

QString text(const QByteArray &path)
{
    return QFile::decodeName(path.isEmpty() ? QByteArray("/") : path);
}
} // namespace

// Each step opens the entry itself, never following it: a link is judged by its own
// owner before what it names is read from that same link, so no one can swap it between
// the look and the read.
static TrustedPath judge(QByteArray done, QByteArrayList todo)
{
    TrustedPath result;
    auto refuse = [&](const QByteArray &step, const QString &reason) {
        result.verdict = TrustedPath::Refused;
        result.step = text(step);
        result.reason = reason;
        result.onTheWay = true;
        return result;
    };
    // `done` is the way so far, without links; empty for the root.
    Handle folder(open(done.isEmpty() ? "/" : done.constData(),
                       O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (folder.fd < 0 || fstat(folder.fd, &status) != 0)
        return refuse(done, cannotExamine(errno));
    int links = 0;
    while (!todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        if (name == "..") {
            // Up from the folder reached, as the system goes up from a link's target.
            done.truncate(qMax(0, done.lastIndexOf('/')));
            folder.reset(
                open(done.isEmpty() ? "/" : done.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.fd < 0 || fstat(folder.fd, &status) != 0)
                return refuse(done, cannotExamine(errno));
            continue;
        }
        if ((status.st_mode & S_IWOTH) && !(status.st_mode & S_ISVTX))
            return refuse(done, QCoreApplication::translate(
                                    "marvane", "is writable by everyone and not sticky, so "
                                               "anyone may rename or remove what it holds"));
        const QByteArray here = done + '/' + name;
        Handle entry(openat(folder.fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return result;
            return refuse(here, cannotExamine(errno));
        }
        if (fstat(entry.fd, &status) != 0)
            return refuse(here, cannotExamine(errno));
        if (S_ISLNK(status.st_mode)) {
            if (!usersOrSystems(status.st_uid)) {
                result.link = QCoreApplication::translate(
                                  "marvane", "a link made by %1, who may point it elsewhere at "
                                             "any time")
                                  .arg(shownName(accountName(status.st_uid)));
                return refuse(here,
                              QCoreApplication::translate("marvane", "is %1").arg(result.link));
            }
            if (++links > 40)
                return refuse(here, cannotExamine(ELOOP));
            char target[PATH_MAX];
            const ssize_t size = readlinkat(entry.fd, "", target, sizeof target);
            if (size <= 0 || size == ssize_t(sizeof target))
                return refuse(here, cannotExamine(size < 0 ? errno : ENAMETOOLONG));
            const QByteArray leadsTo(target, int(size));
            todo = parts(leadsTo) + todo;
            if (leadsTo.startsWith('/')) {
                done.clear();
                folder.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            }
            // The folder that the link is in, or the root, is where the way goes on.
            if (folder.fd < 0 || fstat(folder.fd, &status) != 0)
                return refuse(done, cannotExamine(errno));
            continue;
        }
        folder.reset(entry.fd);
        entry.fd = -1;
        done = here;
    }
    result.path = text(done);
    result.owner = accountName(status.st_uid);
    result.step = result.path;
    if (!usersOrSystems(status.st_uid)) {
        result.verdict = TrustedPath::Refused;
        result.reason =
            QCoreApplication::translate("marvane", "belongs to %1, neither you nor the system")
                .arg(shownName(result.owner));
    } else if (status.st_mode & S_IWOTH) {
        result.verdict = TrustedPath::Refused;
        result.reason = QCoreApplication::translate("marvane", "is writable by everyone");
    } else {
        result.verdict = TrustedPath::Trusted;
    }
    return result;
}

TrustedPath judgePath(const QString &path)
{
    return judge(QByteArray(), parts(QFile::encodeName(QFileInfo(path).absoluteFilePath())));
}

TrustedPath judgePath(const TrustedPath &folder, const QString &name)
{
    const QByteArray from = QFile::encodeName(folder.path);
    return judge(from == "/" ? QByteArray() : from, parts(QFile::encodeName(name)));
}

QString ownerName(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return accountName(status.st_uid);
}
