#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTextEdit>

#include <cstdlib>

// QUrl::toLocalFile keeps the slash before a drive letter except on Windows.
inline QString drivePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    return QLatin1Char('/') + path;
#endif
}

// Sets an environment variable as the program will read it: on Windows in UTF-16, where
// qputenv would go through the ANSI code page and lose what it cannot hold.
inline void setEnvironment(const QString &name, const QString &value)
{
#ifdef Q_OS_WIN
    _wputenv_s(reinterpret_cast<const wchar_t *>(name.utf16()),
               reinterpret_cast<const wchar_t *>(value.utf16()));
#else
    qputenv(name.toLocal8Bit().constData(), value.toUtf8());
#endif
}

// The file name under which the program looks for the tool.
inline QString toolFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("pyinstaller.exe");
#else
    return QStringLiteral("pyinstaller");
#endif
}

// Drags data onto a box as another program's drag arrives: enter, move, drop, all
// below the text, so that the drop lands at its end. True when all three were taken.
inline bool dropOnto(QTextEdit *box, QMimeData &data)
{
    QWidget *viewport = box->viewport();
    const QPoint at = viewport->rect().bottomRight() - QPoint(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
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
