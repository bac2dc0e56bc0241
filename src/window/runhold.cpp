#include "window/runhold.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QWidget>

static RunHold *current = nullptr;

RunHold::RunHold(QWidget *window)
    : window(window), quitOnLastWindowClosed(QGuiApplication::quitOnLastWindowClosed())
{
    current = this;
    // Closing the last window would end every event loop, the one that waits for the
    // tool too.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::instance()->installEventFilter(this);
}

RunHold::~RunHold()
{
    // sync() reads all that the window system still holds (on X11 after a round trip);
    // the further pass delivers what the platform queued while reading it, as the
    // Windows plug-in does with mouse input. All of it is dropped here.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    current = nullptr;
    if (closeAsked && quitOnLastWindowClosed)
        QCoreApplication::quit();
}

bool RunHold::active()
{
    return current != nullptr;
}

bool RunHold::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // Not taken: the platform's own keys (Alt+F4 on Windows) still work.
        event->ignore();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Refused: the file manager keeps the file where it was.
        static_cast<QDropEvent *>(event)->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    case QEvent::Close:
        // The window goes; the program stays until the tool has ended.
        if (watched == window)
            closeAsked = true;
        return false;
    default:
        return false;
    }
}
