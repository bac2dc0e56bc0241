#include "lookup/toolorigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

QString launcherPython(const QString &tool)
{
    // pip's launcher is a small .exe, its shebang line and a zip archive holding the
    // script: the archive's end record tells where it begins.
    QFile file(tool);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (4 << 20))
        return QString();
    const QByteArray bytes = file.readAll();
    const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > bytes.size())
        return QString();
    const auto at = reinterpret_cast<const uchar *>(bytes.constData()) + end;
    const qint64 directorySize = qFromLittleEndian<quint32>(at + 12);
    const qint64 directoryOffset = qFromLittleEndian<quint32>(at + 16);
    const qint64 archive = end - directorySize - directoryOffset;
    if (archive <= 0 || archive > end)
        return QString();
    QByteArray line = bytes.left(int(archive));
    const int shebang = line.lastIndexOf("#!");
    if (shebang < 0 || archive - shebang > 1024)
        return QString();
    line = line.mid(shebang + 2).trimmed();
    if (line.startsWith('"')) {
        const int quote = line.indexOf('"', 1);
        if (quote < 0)
            return QString();
        line = line.mid(1, quote - 1);
    } else if (line.contains(' ')) {
        line.truncate(line.indexOf(' '));
    }
    const QString python = QString::fromUtf8(line);
    if (python.isEmpty())
        return QString();
    // A bare name is beside the launcher.
    return QDir::toNativeSeparators(
        QDir(QFileInfo(tool).path()).absoluteFilePath(QDir::fromNativeSeparators(python)));
}
