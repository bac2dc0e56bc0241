#ifndef TESTS_DROPS_H
#define TESTS_DROPS_H

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QString>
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
// With Shift held, as for a move, the drag proposes to move what it carries; `taken` is
// then the action that the box answered.
inline bool dropOnto(QTextEdit *box, QMimeData &data, Qt::DropActions actions = Qt::CopyAction,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     Qt::DropAction *taken = nullptr)
{
    QWidget *viewport = box->viewport();
    const QPoint at = viewport->rect().bottomRight() - QPoint(10, 10);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &drop);
    if (taken)
        *taken = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

#endif
