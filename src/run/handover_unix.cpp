#include "environments/account.h"
#include "environments/trustedpath.h"
#include "language/shownname.h"
#include "run/handover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A folder of the user's own that no one else may enter: not a link, the user's, mode 0700.
static bool isPrivateFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && !(status.st_mode & 077);
}

// No one else may rename the folder or one on its way, so putting another in its place:
// each is the user's or the system's, and only its owner may write to it, unless it is
// sticky, as /tmp is.
static bool keptByUser(const QByteArray &path)
{
    char *real = realpath(path.constData(), nullptr);
    QByteArray at(real ? real : "");
    std::free(real);
    while (!at.isEmpty()) {
        struct stat status;
        if (lstat(at.constData(), &status) != 0 ||
            (status.st_uid != geteuid() && status.st_uid != 0) ||
            ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX)))
            return false;
        if (at == "/")
            return true;
        const int slash = at.lastIndexOf('/');
        at.truncate(slash > 0 ? slash : 1);
    }
    return false;
}

// A folder in which only the user can make names, for the hand-over's folders: the
// session's runtime folder when it is the user's own, else one in the user's cache. Not
// so where XDG_RUNTIME_DIR is another user's, as after su, and the home has no cache of
// the user's own: empty then.
static QByteArray privateBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status;
    if (runtime.startsWith('/') && lstat(runtime.constData(), &status) == 0 &&
        isPrivateFolder(status))
        return runtime;
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QString home = qEnvironmentVariableIsEmpty("HOME") ? accountHome() : QDir::homePath();
        if (home.isEmpty())
            return QByteArray();
        cache = QFile::encodeName(home) + "/.cache";
    }
    const QByteArray base = cache + "/marvane/terminal";
    // Made only in a folder of the user's own: a home kept from another account (su -m,
    // sudo -E) gets no folders that its owner could not change.
    for (const QByteArray &folder : {cache, cache + "/marvane", base}) {
        const QByteArray parent = folder.left(qMax(1, folder.lastIndexOf('/')));
        if (stat(parent.constData(), &status) == 0 && status.st_uid == geteuid())
            mkdir(folder.constData(), 0700);
    }
    // No one else may rename it, nor any folder on the way, nor point a link on the way.
    return lstat(base.constData(), &status) == 0 && isPrivateFolder(status) &&
                   judgePath(QFile::decodeName(base)).verdict == TrustedPath::Trusted &&
                   keptByUser(base)
               ? base
               : QByteArray();
}

bool HandOver::open()
{
    QByteArray base = privateBase();
    shared = base.isEmpty();
    // In a shared folder, such as /tmp, a name once freed could be taken by another
    // user, and a late host would find theirs: there the folder is kept (see below).
    QByteArray name = (shared ? QByteArray("/tmp") : base) + "/marvane-XXXXXX";
    if (!mkdtemp(name.data()))
        return false;
    folder = name;
    socketPath = folder + "/run";
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A long path is bound through the folder's descriptor, as the address holds little.
    QByteArray bound = socketPath;
    const int held = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (bound.size() >= int(sizeof address.sun_path))
        bound = "/proc/self/fd/" + QByteArray::number(held) + "/run";
    std::memcpy(address.sun_path, bound.constData(),
                size_t(qMin(bound.size(), int(sizeof address.sun_path) - 1)));
    const bool listening =
        listener >= 0 &&
        bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0;
    if (held >= 0)
        close(held);
    return listening;
}

HandOver::~HandOver()
{
    if (listener >= 0)
        close(listener);
    // A host that comes late finds the folder gone, where no one else can make it
    // again, or, in a shared folder, the window's own folder with a socket that no
    // one listens on: either way it says that the window is gone, and runs nothing.
    if (!folder.isEmpty() && !(shared && hostMayCome)) {
        unlink(socketPath.constData());
        rmdir(folder.constData());
    }
}

bool peerIsUser(int connection, uid_t *peer)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const bool known = getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
    if (peer)
        *peer = credentials.uid;
    return known && credentials.uid == geteuid();
}

// Why the window's folder at `path`, which could not be opened with `error`, is not to be
// used: empty when it is not there.
static QString folderRefusal(const QByteArray &path, int error)
{
    struct stat entry;
    if (error == ENOENT)
        return QString();
    if (lstat(path.constData(), &entry) == 0 && S_ISLNK(entry.st_mode))
        return QCoreApplication::translate("marvane", "its folder is a link");
    if (lstat(path.constData(), &entry) == 0 && entry.st_uid != geteuid())
        return QCoreApplication::translate("marvane", "its folder belongs to %1")
            .arg(shownName(accountName(entry.st_uid)));
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the opened folder `folder` is not the user's alone, or empty when it is.
static QString openedFolderRefusal(int folder)
{
    struct stat status;
    if (fstat(folder, &status) != 0)
        status.st_uid = uid_t(-1);
    if (status.st_uid != geteuid())
        return QCoreApplication::translate("marvane", "its folder belongs to %1")
            .arg(shownName(accountName(status.st_uid)));
    if (!S_ISDIR(status.st_mode) || (status.st_mode & 077))
        return QCoreApplication::translate("marvane", "others may enter its folder");
    return QString();
}

// The socket `name` in the opened folder, reached through it: only when the user's
// program listens on it.
static int connectInFolder(int folder, const QByteArray &name, QString *why)
{
    if (name.isEmpty() || name.size() >= int(sizeof(sockaddr_un::sun_path)) || fchdir(folder) != 0)
        return -1;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (connection < 0 ||
        ::connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (connection >= 0)
            close(connection);
        return -1;
    }
    uid_t peer = 0;
    if (!peerIsUser(connection, &peer)) {
        *why = QCoreApplication::translate("marvane", "a program of %1's listens on it")
                   .arg(shownName(accountName(peer)));
        close(connection);
        return -1;
    }
    return connection;
}

int connectToWindow(const QByteArray &path, QString *why)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folderPath = slash > 0 ? path.left(slash) : QByteArray("/");
    // The folder is judged as opened, and the socket reached through what was judged.
    const int folder =
        open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        *why = folderRefusal(folderPath, errno);
        return -1;
    }
    const auto closeFolder = qScopeGuard([folder] { close(folder); });
    *why = openedFolderRefusal(folder);
    if (!why->isEmpty())
        return -1;
    return connectInFolder(folder, path.mid(slash + 1), why);
}

// Moves `size` bytes by `step` (a send or a read from where it got to), however many
// calls it takes: false when the other end is gone.
template <typename Step> static bool inFull(size_t size, Step step)
{
    for (size_t done = 0; done < size;) {
        const ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        done += size_t(moved);
    }
    return true;
}

static bool writeAll(int fd, const void *data, size_t size)
{
    const auto bytes = static_cast<const char *>(data);
    return inFull(size,
                  [&](size_t done) { return send(fd, bytes + done, size - done, MSG_NOSIGNAL); });
}

static bool readAll(int fd, void *data, size_t size)
{
    const auto bytes = static_cast<char *>(data);
    return inFull(size, [&](size_t done) { return read(fd, bytes + done, size - done); });
}

QByteArray handOverMessage(const ToolRun &run)
{
    const QString text = encodeToolRun(run);
    const quint32 size = quint32(text.size()) * 2;
    return QByteArray(reinterpret_cast<const char *>(&size), sizeof size) +
           QByteArray(reinterpret_cast<const char *>(text.utf16()), int(size));
}

bool sendRun(int connection, const ToolRun &run)
{
    const QByteArray message = handOverMessage(run);
    return writeAll(connection, message.constData(), size_t(message.size()));
}

bool receiveRun(int connection, ToolRun *run)
{
    quint32 size = 0;
    if (!readAll(connection, &size, sizeof size) || size > 1u << 28 || size % 2)
        return false;
    QString text(int(size / 2), Qt::Uninitialized);
    return readAll(connection, text.data(), size) && decodeToolRun(text, run);
}

bool sendStatus(int connection, int status)
{
    return writeAll(connection, &status, sizeof status);
}

bool receiveStatus(int connection, int *status)
{
    return readAll(connection, status, sizeof *status);
}
