#ifndef RUN_TERMINALHOST_H
#define RUN_TERMINALHOST_H

#include "run/runsession.h"

#include <QByteArray>
#include <QStringList>

// Linux: the copy of the program that a terminal window of its own starts for a run (see
// terminalwindow.h). It takes the run from the window's socket (handover.h), carries out
// its session in the terminal (runsession.h), and tells the window when the tool has
// ended, so that the window answers again while the terminal still shows its lines.

// The command that starts the host for the socket at `socketPath`.
QStringList terminalHostCommand(const QByteArray &socketPath);

// True when the command line asks for the host.
bool isTerminalHost(int argc, char *argv[]);

// The host's whole life, with `after` for the lines after the tool: the tool's exit
// status.
int terminalHostMain(int argc, char *argv[], AfterRun after);

#endif
