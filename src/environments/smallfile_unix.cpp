/*
 * Reads a small file through one descriptor: opened, checked with fstat, then read by
 * readOpenedFile, so that what was checked is what is read. A final link makes the first open fail
 * with ELOOP; only then does judgePath walk the path, and the resolved path is opened instead.
 */
#include "environments/smallfile.h"
#include "environments/trustedpath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int openFile(const QString &path)
{
    return open(QFile::encodeName(path).constData(),
                O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

SmallFile readSmallFile(const QString &path, qint64 limit)
{
    SmallFile file;
    int fd = openFile(path);
    if (fd < 0 && errno == ELOOP) {
        // A link: followed to where judgePath found that it leads, if it was taken.
        const TrustedPath judged = judgePath(path);
        if (judged.path.isEmpty() || judged.onTheWay) {
            file.state =
                judged.verdict == TrustedPath::Missing ? SmallFile::Missing : SmallFile::Refused;
            return file;
        }
        // Still opened with O_NOFOLLOW: a link put at the resolved path since the walk ends as
        // Refused.
        fd = openFile(judged.path);
    }
    if (fd < 0) {
        // ENOTDIR means that a plain file stands where the path needs a folder, so nothing can be
        // there.
        file.state = errno == ENOENT || errno == ENOTDIR ? SmallFile::Missing : SmallFile::Refused;
        return file;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        file.state = SmallFile::Refused;
        return file;
    }
    file = readOpenedFile(status.st_size, limit, [fd](char *into, qint64 most) {
        ssize_t got;
        do
            got = read(fd, into, size_t(most));
        while (got < 0 && errno == EINTR);
        return qint64(got);
    });
    close(fd);
    return file;
}
