#ifndef RUN_RUNTOOL_H
#define RUN_RUNTOOL_H

#include "run/runsession.h"
#include "run/toolrun.h"

#include <QProcess>
#include <QString>

// Runs the tool where the user sees its output, and returns when it has ended: on the
// program's own terminal or console, with the lines of `after`; started from Explorer
// or a Linux menu, in a console or terminal window of its own (see consolehost.h,
// terminalwindow.h), whose host, another process, carries out the session (runsession.h)
// with the lines that its main gives it (afterRunLines).
void runTool(const ToolRun &run, AfterRun after);

// Writes a line where the user looks: on the program's standard error, started from a
// terminal or a console; started from Explorer or a Linux menu, in a window of its own
// that Enter closes.
void tellTerminal(const QString &line);

// The session on the program's own streams, after `why` (the line that says why no
// window of its own shows it, if any): what runTool does wherever the program has
// somewhere to write. The event loop runs meanwhile (waitWhileAnswering).
void runOnOwnStreams(const ToolRun &run, AfterRun after, const QString &why = QString());

// Starts the tool of `run` in `tool`, on this process's standard streams.
void startTool(QProcess &tool, const ToolRun &run);

// Writes a line on the program's own terminal or console: a platform's part.
void writeOwnLine(const QString &line);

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
