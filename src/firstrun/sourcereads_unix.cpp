/*
 * Reads a regular file of at most `limit` bytes whose owner is the effective user or root. The
 * checks are made on the open descriptor, so that the verdict and the bytes concern the same file.
 */
#include "firstrun/sourcereads.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readOwnFile(const QString &path, qint64 limit, QByteArray *bytes)
{
    // Without O_NONBLOCK a FIFO would keep open() waiting for a writer.
    const int fd = open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= limit &&
              (status.st_uid == geteuid() || status.st_uid == 0);
    bytes->clear();
    if (ok)
        bytes->reserve(int(status.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        // The file may have grown since fstat, so the limit holds at each chunk too; a read error
        // other than EINTR also ends the loop here.
        ok = got > 0 && bytes->size() + got <= limit;
        if (ok)
            bytes->append(buffer, int(got));
    }
    close(fd);
    return ok;
}
