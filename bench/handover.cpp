// Hand-over and waiting driver, with the program's window.
//   handover N: N clicks on the pack button; prints, per click, the ns from just
//               before the click to the tool's own first stamp.
//   wait:       one click on a tool that sleeps; prints the CPU ms (user + system)
//               that this process spent in it. `wait caret`: with the focus left in
//               the script box.
#include "firstrun/firstrun.h"
#include "run/terminalhost.h"
#include "window/window.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

static long long now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static double cpuMs()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int main(int argc, char *argv[])
{
    // Without a terminal, a press runs the tool in a terminal window through this copy.
    if (isTerminalHost(argc, argv))
        return terminalHostMain(argc, argv, afterRunLines);
    QApplication app(argc, argv);
    WinDow window;
    // Eight folders deep: a press walks them all for the script's environment.
    window.wenjian->setPlainText(QStringLiteral("file:///tmp/bench/1/2/3/4/5/6/a.py"));
    window.show();
    app.processEvents();

    if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
        // As a click gives it: with the focus in a box, its caret blinks during the run,
        // as when the window is idle (wait-caret: some 0.3 ms a blink).
        if (argc < 3 || std::strcmp(argv[2], "caret") != 0)
            window.anniu->setFocus();
        app.processEvents();
        const double before = cpuMs();
        window.anniu->click();
        std::printf("%.3f\n", cpuMs() - before);
        return 0;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 50;
    QFile stamp(QString::fromLocal8Bit(qgetenv("STAMP_FILE")));
    for (int i = 0; i < runs; ++i) {
        const long long clicked = now();
        window.anniu->click();
        stamp.open(QIODevice::ReadOnly);
        std::printf("%lld\n", stamp.readAll().toLongLong() - clicked);
        stamp.close();
    }
    return 0;
}
