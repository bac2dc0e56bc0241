// What a run that succeeded costs after the tool: reading and judging the tool's list of
// modules not found and telling where the tool came from, for a list as the tool writes
// it for a small script (30 lines, the standard library's own among them) and for the
// largest list read (1 MiB), against a floor: a bare process start, the least that the
// run before it took. Medians in microseconds, taken in turn:
//   firstrun [ROUNDS]
#include "firstrun/firstrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

static double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The lines of a small script's list, as PyInstaller 6.22.3 wrote them on Linux.
static QByteArray smallList(const QByteArray &script)
{
    QByteArray list = "\nThis file lists modules PyInstaller was not able to find. This does not\n"
                      "necessarily mean these modules are required for running your program.\n\n";
    for (const char *line :
         {"missing module named 'org.python' - imported by copy (optional)",
          "missing module named nt - imported by shutil (conditional), "
          "importlib._bootstrap_external "
          "(conditional), os (delayed, conditional, optional), ntpath (optional), pathlib "
          "(conditional)",
          "missing module named winreg - imported by importlib._bootstrap_external (conditional), "
          "mimetypes (optional)",
          "missing module named _winapi - imported by encodings (delayed, conditional, optional), "
          "ntpath (optional), subprocess (conditional)",
          "missing module named msvcrt - imported by subprocess (optional)",
          "missing module named _scproxy - imported by urllib.request (conditional)",
          "missing module named 'java.lang' - imported by platform (delayed, optional)",
          "missing module named vms_lib - imported by platform (delayed, optional)",
          "missing module named _winreg - imported by platform (delayed, optional)",
          "missing module named optmod - imported by SCRIPT (optional)",
          "missing module named condmod - imported by SCRIPT (conditional)",
          "missing module named six - imported by SCRIPT (top-level)",
          "missing module named yaml - imported by helper (top-level)"})
        list += QByteArray(line).replace("SCRIPT", script) + '\n';
    return list;
}

static double timeLines(const FirstRunCheck &check)
{
    QElapsedTimer timer;
    timer.start();
    const QString lines = firstRunLines(check);
    const double micro = timer.nsecsElapsed() / 1000.0;
    if (lines.isEmpty())
        std::fprintf(stderr, "firstrun: no lines\n");
    return micro;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 501;
    QTemporaryDir root;
    const QString folder = root.filePath("源 文件");
    QDir().mkpath(folder);
    const QString script = QDir::toNativeSeparators(folder + "/app.py");
    QFile(folder + "/helper.py").open(QIODevice::WriteOnly);
    QDir::setCurrent(root.path());
    const FirstRunCheck check = firstRunCheck({script}, QCoreApplication::applicationFilePath());
    QDir().mkpath(QFileInfo(check.list).path());

    const QByteArray small = smallList(script.toUtf8());
    QByteArray large = small;
    const QByteArray filler = "missing module named _winreg - imported by platform (delayed, "
                              "optional), six (conditional)\n";
    while (large.size() + filler.size() <= (1 << 20))
        large += filler;

    std::vector<double> smallTimes, largeTimes, floorTimes;
    for (int i = 0; i < rounds; ++i) {
        QFile list(check.list);
        list.open(QIODevice::WriteOnly);
        list.write(small);
        list.close();
        smallTimes.push_back(timeLines(check));
        list.open(QIODevice::WriteOnly);
        list.write(large);
        list.close();
        largeTimes.push_back(timeLines(check));
        QElapsedTimer timer;
        timer.start();
        QProcess bare;
#ifdef Q_OS_WIN
        bare.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
#else
        bare.start(QStringLiteral("/bin/true"), QStringList());
#endif
        bare.waitForFinished(-1);
        floorTimes.push_back(timer.nsecsElapsed() / 1000.0);
    }
    const double floor = median(floorTimes);
    std::printf("list of %d bytes: %.0f us (%.2f of a process start)\n", int(small.size()),
                median(smallTimes), median(smallTimes) / floor);
    std::printf("list of %d bytes: %.0f us (%.2f of a process start)\n", int(large.size()),
                median(largeTimes), median(largeTimes) / floor);
    std::printf("floor, a bare process start: %.0f us\n", floor);
    return 0;
}
