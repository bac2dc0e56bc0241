#ifndef RUN_CONSOLEHOST_H
#define RUN_CONSOLEHOST_H

#include "run/runsession.h"
#include "run/toolrun.h"

#include <QProcess>
#include <QStringList>

// Windows: started from Explorer, with no console and no standard handles, the tool's
// output would vanish with its console. A copy of the program in an internal mode owns a
// console window instead, and carries out the run's session there (runsession.h): when
// the tool fails, the window stays open until Enter is pressed. The window's own process
// never joins that console, so closing it ends the copy and the tool, never the window.

// The arguments that start the copy for `run` (encodeToolRun).
QStringList consoleHostArguments(const ToolRun &run);

// True when the command line asks for the copy's internal mode.
bool isConsoleHost(int argc, char *argv[]);

// The copy's whole life, with `after` for the lines after the tool: the tool's exit
// status, or 0 after the notices alone were shown. Given no whole run, it says so in its
// console until Enter, and ends with 1.
int consoleHostMain(int argc, char *argv[], AfterRun after);

// Sets `host` up to start in a console window of its own, with none of our streams, as
// the copy starts.
void inConsoleOfItsOwn(QProcess &host);

// Makes the console we are attached to our standard streams, for a tool to inherit.
void useConsoleStreams();

#endif
