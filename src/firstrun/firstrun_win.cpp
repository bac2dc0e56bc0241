/*
 * Reads the tool's list through Qt, refusing folders and files over 1 MiB before opening them.
 */
#include "firstrun/firstrun.h"

#include <QFile>
#include <QFileInfo>

bool readToolList(const QString &path, QByteArray *bytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > (1 << 20))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.read(1 << 20);
    return true;
}
