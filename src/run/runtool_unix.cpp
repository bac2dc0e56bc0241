#include "language/localeencoding.h"
#include "run/runtool.h"
#include "run/terminalwindow.h"

#include <cstdio>

void writeOwnLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", localeEncoded(line).constData());
    std::fflush(stderr);
}

void runTool(const ToolRun &run, AfterRun after)
{
    // Started from a menu, nobody would see the tool's output: a terminal window shows it.
    QString why;
    if (!hasControllingTerminal() && runInTerminalWindow(run, &why))
        return;
    runOnOwnStreams(run, after, why);
}

bool waitForEnd(QProcess &process, int timeout)
{
    return process.waitForFinished(timeout);
}
