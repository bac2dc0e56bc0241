#ifndef RUN_RUNTOOL_H
#define RUN_RUNTOOL_H

#include "firstrun/firstrun.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the tool where the user sees its output, and returns when it has ended: on the
// program's own terminal or console; started from Explorer or a Linux menu, in a
// console or terminal window of its own that stays open when the tool fails (see
// consolehost.h, terminalhost.h). A notice is written there first. When the tool has
// succeeded, what the executable will lack (firstRunLines) follows its output. A window
// that shows a notice or such lines stays open until Enter, so that they can be read.
void runTool(const QString &program, const QStringList &arguments,
             const QString &notice = QString(), const FirstRunCheck &check = FirstRunCheck());

// Writes a line where the user looks: on the program's standard error, started from a
// terminal or a console; started from Explorer or a Linux menu, in a window of its own
// that Enter closes.
void tellTerminal(const QString &line);

// Runs the tool on the program's own standard streams and waits for it: what runTool
// does wherever the program has somewhere to write. True when it succeeded.
// The event loop runs meanwhile (waitWhileAnswering).
bool runToolOnOwnStreams(const QString &program, const QStringList &arguments);

// Waits for `process` to end, or to fail to start, with the event loop running: the
// window redraws and answers the desktop meanwhile (see runhold.h for its input). Woken
// only by the process's end, never by a timer.
void waitWhileAnswering(QProcess &process);

// QProcess::waitForFinished, made safe under Wine: there the thread pool may run Qt's
// callback for the process's end after waitForFinished has freed it, and crash.
bool waitForEnd(QProcess &process, int timeout = -1);

// The line that a console or terminal window keeps, until Enter, after the tool ended
// with exit status `status`.
QString toolEndedLine(const QString &status);

#endif
