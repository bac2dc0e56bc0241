// The tool lookup of a press, with the script eight folders deep and no environment
// anywhere, against the lookup without a script, which skips the walk; medians in
// microseconds, the lookups taken in turn:
//   lookup [ROUNDS]
#include "findtool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2001;
    QTemporaryDir root;
    const QString folder = root.filePath("1/2/3/4/5/6/7/8");
    QDir().mkpath(folder);
    const QString script = folder + "/a.py";
    QFile(script).open(QIODevice::WriteOnly);

    std::vector<double> walk, withScript, withoutScript;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        const QString environment = projectEnvironment(script);
        walk.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const FoundTool found = findTool(script);
        withScript.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const FoundTool floor = findTool(QString());
        withoutScript.push_back(timer.nsecsElapsed() / 1e3);
        if (!environment.isEmpty() || found.program != floor.program)
            return 1;
    }
    const int levels = QDir::cleanPath(folder).count(QLatin1Char('/')) + 1;
    std::printf("folders walked: %d\n", levels);
    std::printf("walk alone: %.1f us\n", median(walk));
    std::printf("lookup with the script: %.1f us\n", median(withScript));
    std::printf("lookup without a script (floor): %.1f us\n", median(withoutScript));
    std::printf("ratio: %.2f x, difference %+.1f us\n", median(withScript) / median(withoutScript),
                median(withScript) - median(withoutScript));
    return 0;
}
