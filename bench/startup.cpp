// Start-up driver: shows the window and, once it is exposed (mapped) and the event
// loop has gone idle after painting it, quits. Prints the monotonic clock (ns) at both
// moments and the peak resident set (KiB).
// Built three times: with the program's window, after what the program does before it
// (the locale, the translation); with FLOOR as a bare 500 x 400 QWidget; with TEXTFLOOR
// as that QWidget with the window's texts on one QLabel.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

#if defined(FLOOR) || defined(TEXTFLOOR)
#include <QLabel>
#include <QWidget>
#else
#include "language/language.h"
#include "language/localeencoding.h"
#include "run/sessionbus.h"
#include "window/window.h"
#endif

static long long now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

class ExposeWatch : public QObject
{
public:
    long long exposed = 0;
    long long idle = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !exposed &&
            static_cast<QWindow *>(object)->isExposed()) {
            exposed = now();
            QTimer::singleShot(0, this, [this] {
                idle = now();
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

int main(int argc, char *argv[])
{
#if !defined(FLOOR) && !defined(TEXTFLOOR)
    // As the program starts.
    useUtf8ForTheCLocale();
    avoidSilentSessionBus();
#endif
    QApplication app(argc, argv);
#if !defined(FLOOR) && !defined(TEXTFLOOR)
    installTranslation();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.marvane"));
#endif
#if defined(FLOOR) || defined(TEXTFLOOR)
    QWidget window;
    window.setFixedSize(500, 400);
#endif
#ifdef TEXTFLOOR
    QLabel label(
        QStringLiteral("Marvane-0.4 请拖动py文件至此： 请拖动ico文件至此： 打包生成EXE 清空 "
                       "输出到桌面 打包到桌面"),
        &window);
#elif !defined(FLOOR)
    WinDow window;
#endif
    ExposeWatch watch;
    window.winId();
    window.windowHandle()->installEventFilter(&watch);
    window.show();
    const int status = app.exec();
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %lld %ld\n", watch.exposed, watch.idle, usage.ru_maxrss);
    return status;
}
