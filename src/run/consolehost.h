#ifndef RUN_CONSOLEHOST_H
#define RUN_CONSOLEHOST_H

#include <QString>
#include <QStringList>

// Windows: started from Explorer, with no console and no standard handles, the tool's
// output would vanish with its console. A copy of the program in an internal mode owns a
// console window instead: it runs the tool there and, when the tool fails, keeps the
// window open until Enter is pressed. The window's own process never joins that console,
// so closing it ends the copy and the tool, never the window.

// The arguments that start the copy: to run `program`, after a notice if one is given,
// and when it succeeds to show the lines of `check` (encodeCheck, see firstrun.h); or to
// show `line`.
QStringList consoleHostRun(const QString &program, const QStringList &arguments,
                           const QString &notice = QString(), const QString &check = QString());
QStringList consoleHostSay(const QString &line);

// True when the command line asks for the copy's internal mode.
bool isConsoleHost(int argc, char *argv[]);

// The copy's whole life: the tool's exit status, or 0 after a line was shown.
int consoleHostMain(int argc, char *argv[]);

// Makes the console we are attached to our standard streams, for a tool to inherit.
void useConsoleStreams();

#endif
