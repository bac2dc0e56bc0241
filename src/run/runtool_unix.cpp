/*
 * Chooses on Unix between a terminal window and the program's own streams. A window is tried only
 * without a controlling terminal; if it cannot be used, the reason goes to standard error and the
 * work is done there.
 */
#include "language/localeencoding.h"
#include "run/runtool.h"
#include "run/terminalhost.h"

#include <cstdio>

static void writeLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", localeEncoded(line).constData());
    std::fflush(stderr);
}

void runTool(const QString &program, const QStringList &arguments, const QString &notice,
             const FirstRunCheck &check)
{
    // Started from a menu, nobody would see the tool's output: a terminal window shows it.
    QString why;
    // On success the window has taken over the notice and the check too, so nothing is left to do
    // here.
    if (!hasControllingTerminal() &&
        runInTerminalWindow(program, arguments, notice, encodeCheck(check), &why))
        return;
    if (!why.isEmpty())
        writeLine(why);
    if (!notice.isEmpty())
        writeLine(notice);
    if (!runToolOnOwnStreams(program, arguments))
        return;
    // Reached only after the tool has succeeded.
    const QString lines = firstRunLines(check);
    if (!lines.isEmpty())
        writeLine(lines);
}

bool waitForEnd(QProcess &process, int timeout)
{
    return process.waitForFinished(timeout);
}

void tellTerminal(const QString &line)
{
    QString why;
    if (!hasControllingTerminal() && sayInTerminalWindow(line, &why))
        return;
    if (!why.isEmpty())
        writeLine(why);
    writeLine(line);
}
