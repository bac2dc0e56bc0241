/*
 * Reads an opened file of `size` bytes through `readSome` into a buffer that grows if needed, and
 * hands back its bytes only when the end came within `limit`.
 */
#include "environments/smallfile.h"

SmallFile readOpenedFile(qint64 size, qint64 limit,
                         const std::function<qint64(char *into, qint64 most)> &readSome)
{
    SmallFile file;
    file.state = SmallFile::Refused;
    if (size > limit)
        return file;
    QByteArray bytes(int(size) + 1, '\0');
    qint64 done = 0;
    // One more than the limit tells a file that has grown since.
    while (done <= limit) {
        // The first buffer has one spare byte, so an unchanged file meets its end without growing
        // it. With 101 bytes done and the buffer full, it grows to 4298, or to limit + 1 if that
        // is less.
        if (done == bytes.size())
            bytes.resize(int(qMin<qint64>(limit + 1, done * 2 + 4096)));
        const qint64 got = readSome(bytes.data() + done, bytes.size() - done);
        if (got < 0)
            return file;
        if (got == 0)
            break;
        done += got;
    }
    if (done > limit)
        return file;
    bytes.truncate(int(done));
    file.state = SmallFile::Read;
    file.bytes = bytes;
    return file;
}
