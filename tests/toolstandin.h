#ifndef TESTS_TOOLSTANDIN_H
#define TESTS_TOOLSTANDIN_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// The file name under which the program looks for the tool.
inline QString toolFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("pyinstaller.exe");
#else
    return QStringLiteral("pyinstaller");
#endif
}

// The arguments that the recorder standing in for the tool wrote, a NUL after each.
inline QStringList recordedArguments(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {"<no record>"};
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast();
    return arguments;
}

#endif
