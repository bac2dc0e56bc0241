#include "lookup/toolorigin.h"

#include <QFile>

QString launcherPython(const QString &tool)
{
    QFile file(tool);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.size() < 2 || !lines[0].startsWith("#!"))
        return QString();
    QByteArray python = lines[0].mid(2).trimmed();
    // A path with a space or too long for the kernel: pip and uv start it through sh,
    // quoted on the second line.
    if (python == "/bin/sh" && lines[1].startsWith("'''exec' ")) {
        const QByteArray rest = lines[1].mid(9);
        const char quote = rest.isEmpty() ? '\0' : rest.at(0);
        const int end = rest.indexOf(quote, 1);
        if ((quote != '"' && quote != '\'') || end < 0)
            return QString();
        python = rest.mid(1, end - 1);
    } else {
        const int space = python.indexOf(' ');
        if (space >= 0)
            python.truncate(space);
    }
    if (!python.startsWith('/') || python.startsWith("/usr/bin/env"))
        return QString();
    return QFile::decodeName(python);
}
