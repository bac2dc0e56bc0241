/*
 * Supplies the Unix steps that TrustWalk::walk calls, and the two judgePath functions that start
 * it. The walk holds a descriptor of the folder reached and opens each name relative to it, so
 * owner, mode and link target are read from the very entry that was opened. `held` carries the
 * descriptors and their status from step to step, while `done` spells the same place as text. A
 * step that refuses records its reason through because() or becauseLink() and returns false, or
 * Refused from openPart.
 */
#include "environments/account.h"
#include "environments/trustwalk.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// When run as root both tests ask for uid 0, so only root's files pass.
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
} // namespace

// `status` must always describe `folder`, since judgeFolder and judgeFile read it without another
// fstat.
struct TrustWalk::Held
{
    Handle folder;
    struct stat status; // the folder's, or the thing's once the walk has reached it
    Handle part;
    struct stat partStatus;
    bool fromRoot = false; // the last link read leads from the root
};

// Counted over the whole walk: the 40th link is still read, the 41st is refused, which also ends a
// loop of links.
const int TrustWalk::linkLimit = 40;

QString TrustWalk::tooManyLinks()
{
    return cannotExamine(ELOOP);
}

// `done` is empty for the root.
QString TrustWalk::text(const Name &step)
{
    return QFile::decodeName(step.isEmpty() ? QByteArray("/") : step);
}

bool TrustWalk::openFolder(Reach reach)
{
    // The first folder may be one judged before: it must still be no link. After a link
    // the way goes on in the folder held, unless the link leads from the root.
    const int follow = reach == Reach::Start ? O_NOFOLLOW : 0;
    // A relative link keeps the descriptor already held; a link from the root has emptied `done`,
    // so "/" is opened.
    if (reach != Reach::AfterLink || held.fromRoot)
        held.folder.reset(open(done.isEmpty() ? "/" : done.constData(),
                               O_PATH | O_DIRECTORY | O_CLOEXEC | follow));
    if (held.folder.fd < 0 || fstat(held.folder.fd, &held.status) != 0)
        return because(cannotExamine(errno));
    return true;
}

bool TrustWalk::judgeFolder()
{
    // A folder of mode 1777, as /tmp usually has, passes; one of mode 0777 does not.
    if ((held.status.st_mode & S_IWOTH) && !(held.status.st_mode & S_ISVTX))
        return because(QCoreApplication::translate(
            "marvane", "is writable by everyone and not sticky, so anyone "
                       "may rename or remove what it holds"));
    return true;
}

TrustWalk::Found TrustWalk::openPart(const Name &name, const Name &)
{
    held.part.reset(openat(held.folder.fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // ENOTDIR comes when the walk has entered a plain file and names remain, as enterPart takes
    // whatever is not a link.
    if (held.part.fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        return Found::Missing;
    if (held.part.fd < 0 || fstat(held.part.fd, &held.partStatus) != 0) {
        because(cannotExamine(errno));
        return Found::Refused;
    }
    return Found::Part;
}

bool TrustWalk::partIsLink() const
{
    return S_ISLNK(held.partStatus.st_mode);
}

bool TrustWalk::judgeLink()
{
    if (usersOrSystems(held.partStatus.st_uid))
        return true;
    return becauseLink(QCoreApplication::translate(
                           "marvane", "a link made by %1, who may point it elsewhere at any time")
                           .arg(shownName(accountName(held.partStatus.st_uid))));
}

bool TrustWalk::readLink(Names &leadsTo)
{
    char target[PATH_MAX];
    const ssize_t size = readlinkat(held.part.fd, "", target, sizeof target);
    // The empty name reads the link that `part` holds, not whatever now has its name. A target
    // that fills the buffer may have been cut short, so it is refused.
    if (size <= 0 || size == ssize_t(sizeof target))
        return because(cannotExamine(size < 0 ? errno : ENAMETOOLONG));
    const QByteArray path(target, int(size));
    leadsTo = parts(path);
    // A target "/opt/venv" empties `done`, and the walk goes on from the root with "opt" and
    // "venv"; "../venv" leaves `done` at the folder that holds the link.
    held.fromRoot = path.startsWith('/');
    if (held.fromRoot)
        done.clear();
    return true;
}

void TrustWalk::enterPart()
{
    // The descriptor changes hands: without the -1 below, both handles would close it.
    held.folder.reset(held.part.fd);
    held.part.fd = -1;
    held.status = held.partStatus;
}

bool TrustWalk::judgeFile(QString &path, QString &owner)
{
    // Path and owner are set before the tests, so a refusal of the thing itself still reports
    // them; readSmallFile relies on the path.
    path = text(done);
    owner = accountName(held.status.st_uid);
    if (!usersOrSystems(held.status.st_uid))
        return because(
            QCoreApplication::translate("marvane", "belongs to %1, neither you nor the system")
                .arg(shownName(owner)));
    if (held.status.st_mode & S_IWOTH)
        return because(QCoreApplication::translate("marvane", "is writable by everyone"));
    return true;
}

TrustedPath judgePath(const QString &path)
{
    TrustWalk::Held held;
    return TrustWalk(held, QByteArray(), QByteArray())
        .walk(TrustWalk::parts(QFile::encodeName(QFileInfo(path).absoluteFilePath())));
}

TrustedPath judgePath(const TrustedPath &folder, const QString &name)
{
    // "/" becomes empty because the walk joins `done`, a slash and the name: "/" would give
    // "//etc".
    const QByteArray from = QFile::encodeName(folder.path);
    TrustWalk::Held held;
    return TrustWalk(held, QByteArray(), from == "/" ? QByteArray() : from)
        .walk(TrustWalk::parts(QFile::encodeName(name)));
}

// stat follows links, so for a link this names the owner of what it leads to.
QString ownerName(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return accountName(status.st_uid);
}
