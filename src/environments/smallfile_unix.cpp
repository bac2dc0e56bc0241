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
        fd = openFile(judged.path);
    }
    if (fd < 0) {
        file.state = errno == ENOENT || errno == ENOTDIR ? SmallFile::Missing : SmallFile::Refused;
        return file;
    }
    file.state = SmallFile::Refused;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        close(fd);
        return file;
    }
    QByteArray bytes(int(status.st_size) + 1, '\0');
    qint64 done = 0;
    // One more than the limit tells a file that has grown since.
    while (done <= limit) {
        if (done == bytes.size())
            bytes.resize(int(qMin<qint64>(limit + 1, done * 2 + 4096)));
        const ssize_t got = read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            return file;
        }
        if (got == 0)
            break;
        done += got;
    }
    close(fd);
    if (done > limit)
        return file;
    bytes.truncate(int(done));
    file.state = SmallFile::Read;
    file.bytes = bytes;
    return file;
}
