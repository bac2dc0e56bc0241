/*
 * Prints lines to standard error and runs the tool on the program's streams.
 */
#include "runtool.h"

#include <cstdio>

void runTool(const QString &program, const QStringList &arguments, const QString &notice)
{
    // An empty notice would still print a newline.
    if (!notice.isEmpty())
        tellTerminal(notice);
    runToolOnOwnStreams(program, arguments);
}

void tellTerminal(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
