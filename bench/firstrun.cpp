// What a run that succeeded costs after the tool: reading and judging the tool's list of
// modules not found and telling where the tool came from, for a list as the tool writes
// it for a small script (30 lines, the standard library's own among them) and for the
// largest list read (1 MiB); then the whole of it for a project of 50 modules and 20,000
// lines, whose sources the tool's Python parses for the files beside them and the
// console, where 4 modules name something and where every one does (so that none is
// passed over unparsed); against a floor: a bare process start, the least that the run
// before it took. Medians in microseconds, taken in turn:
//   firstrun [ROUNDS [PYTHON]]
// PYTHON is the Python that runs the tool (/usr/bin/python3 by default; under Wine a
// Windows python.exe, or the project is left out).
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

static QByteArray literal(const QString &path)
{
    return "'" + QDir::toNativeSeparators(path).replace("\\", "\\\\").toUtf8() + "'";
}

// A project as the tool took it: app.py and 49 modules of 400 lines each, config.json and
// assets/ beside them; in build/<name>/ its Analysis table, with 400 modules of the
// standard library's; a launcher whose first line names `python`. `named` of the modules
// name config.json, assets/ or the console; the others only what is in no folder.
static FirstRunCheck project(const QString &root, const QString &python, int named)
{
    const QString folder = root + "/project " + QString::number(named);
    QDir().mkpath(folder + "/assets");
    QFile(folder + "/config.json").open(QIODevice::WriteOnly);
    QFile(folder + "/assets/player.txt").open(QIODevice::WriteOnly);
    QByteArray modules;
    for (int m = 0; m < 50; ++m) {
        const QByteArray name = m == 0 ? "app" : "mod" + QByteArray::number(m);
        QByteArray text = "import os\nimport json\n\nHERE = os.path.dirname(os.path.abspath("
                          "__file__))\n\n";
        if (m == 0)
            for (int i = 1; i < 50; ++i)
                text += "import mod" + QByteArray::number(i) + "\n";
        int line = text.count('\n');
        for (int f = 0; line < 388; ++f) {
            const QByteArray n = QByteArray::number(f);
            text += "def f" + n +
                    "(items, scale=2):\n    \"\"\"Sums the items, scaled.\"\"\"\n"
                    "    total = 0\n    for item in items:\n        if item % 3 == 0:\n"
                    "            total += item * scale\n        elif item % 5:\n"
                    "            total -= len(str(item))\n    name = 'value-%d' % total\n"
                    "    return {'name': name, 'total': total, 'parts': [x for x in "
                    "range(scale)]}\n\n";
            line += 12;
        }
        if (m < named)
            text += m % 4 == 0   ? "CONFIG = os.path.join(HERE, 'config.json')\n"
                    : m % 4 == 1 ? "PLAYER = os.path.join(HERE, 'assets', 'player.txt')\n"
                    : m % 4 == 2 ? "import sys\nsys.stdout.write('ready')\n"
                                 : "ANSWER = input('name? ')\n";
        while (text.count('\n') < 400)
            text += "OTHER = os.path.join(HERE, 'nowhere.txt')\n";
        QFile file(folder + "/" + name + ".py");
        file.open(QIODevice::WriteOnly);
        file.write(text);
        modules += "('" + name + "', " + literal(folder + "/" + name + ".py") +
                   (m == 0 ? ", 'PYSOURCE'),\n " : ", 'PYMODULE'),\n ");
    }
    for (int i = 0; i < 400; ++i)
        modules += "('std" + QByteArray::number(i) + "', " +
                   literal("/usr/lib/python3.11/std" + QString::number(i) + ".py") +
                   ", 'PYMODULE'),\n ";
    const QString tool = root + "/tool " + QString::number(named);
#ifdef Q_OS_WIN
    Q_UNUSED(tool);
    const QString launcher = tool + ".exe";
    QFile program(launcher);
    program.open(QIODevice::WriteOnly);
    program.write(QByteArray("MZ launcher") + "#!\"" + QDir::toNativeSeparators(python).toUtf8() +
                  "\"\r\n" + QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
#else
    const QString launcher = tool;
    QFile program(launcher);
    program.open(QIODevice::WriteOnly);
    program.write("#!" + QFile::encodeName(python) + "\nimport sys\n");
#endif
    program.close();
    QDir::setCurrent(root);
    FirstRunCheck check = firstRunCheck({folder + "/app.py"}, launcher);
    const QString build = QFileInfo(check.list).path() + QString::number(named);
    check.list = build + "/warn-app.txt";
    QDir().mkpath(build);
    QFile list(check.list);
    list.open(QIODevice::WriteOnly);
    list.write("\nThis file lists modules PyInstaller was not able to find.\n\n");
    list.close();
    QFile table(build + "/Analysis-00.toc");
    table.open(QIODevice::WriteOnly);
    table.write("([" + literal(folder + "/app.py") + "],\n [" + literal(folder) + "],\n [],\n [" +
                modules + "],\n [('base_library.zip', " + literal(build + "/base_library.zip") +
                ", 'DATA')])\n");
    return check;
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
#ifdef Q_OS_WIN
    const QString python = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
#else
    const QString python = argc > 2 ? QString::fromLocal8Bit(argv[2]) : "/usr/bin/python3";
#endif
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

    FirstRunCheck typical, every;
    if (!python.isEmpty()) {
        typical = project(root.path(), python, 4);
        every = project(root.path(), python, 50);
        QDir::setCurrent(root.path());
    }
    std::vector<double> smallTimes, largeTimes, typicalTimes, everyTimes, floorTimes;
    for (int i = 0; i < rounds; ++i) {
        if (!python.isEmpty() && i % 10 == 0) {
            // A Python starts each time: a tenth of the rounds.
            typicalTimes.push_back(timeLines(typical));
            everyTimes.push_back(timeLines(every));
        }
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
    if (!typicalTimes.empty()) {
        std::printf("50 modules, 20,000 lines, 4 naming something: %.0f us (%.2f of a process "
                    "start)\n",
                    median(typicalTimes), median(typicalTimes) / floor);
        std::printf("50 modules, 20,000 lines, each naming something: %.0f us (%.2f of a process "
                    "start)\n",
                    median(everyTimes), median(everyTimes) / floor);
    }
    std::printf("floor, a bare process start: %.0f us\n", floor);
    return 0;
}
