#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTextEdit>

// QUrl::toLocalFile keeps the slash before a drive letter except on Windows.
inline QString drivePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    return QLatin1Char('/') + path;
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

#endif
