#ifndef ENVIRONMENTS_SMALLFILE_H
#define ENVIRONMENTS_SMALLFILE_H

#include <QByteArray>
#include <QString>

#include <functional>

// A small file that another user may have made, or may change while it is read: a
// project's file, a manager's, the tool's list. It is opened without blocking and
// without following a final link, then judged as opened: a regular file (on Windows a
// disk file) of at most `limit` bytes, and only then read. So a FIFO or a device under
// the name, even one swapped in after a look, is refused at once. A final link is followed
// only once judged as judgePath judges links (the user's or the system's, and the way to
// what it leads to too); another user's is refused.
struct SmallFile
{
    enum State { Missing, Read, Refused } state = Missing;
    QByteArray bytes; // when Read
};
SmallFile readSmallFile(const QString &path, qint64 limit = 1 << 20);

// Each platform's readSmallFile, once the file is opened and judged: its bytes, `size` as
// judged, through `readSome`, which reads at most `most` bytes and returns how many, 0 at
// the end or -1 on an error. Refused when the file is or grows larger than `limit`.
SmallFile readOpenedFile(qint64 size, qint64 limit,
                         const std::function<qint64(char *into, qint64 most)> &readSome);

#endif
