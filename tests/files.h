#ifndef TESTS_FILES_H
#define TESTS_FILES_H

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes `content` as the whole of the file at `path`: what went wrong, or nothing.
inline QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return file.errorString();
    return QString();
}

#endif
