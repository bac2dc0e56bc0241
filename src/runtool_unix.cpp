#include "runtool.h"

#include <cstdio>

void runTool(const QString &program, const QStringList &arguments)
{
    runToolOnOwnStreams(program, arguments);
}

void tellTerminal(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
