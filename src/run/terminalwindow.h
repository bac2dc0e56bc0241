#ifndef RUN_TERMINALWINDOW_H
#define RUN_TERMINALWINDOW_H

#include "run/toolrun.h"

#include <QString>

// Linux: started from a desktop's menu, the program has no terminal, and the tool's
// output and errors would be lost. A terminal window of its own is opened for the run
// instead (see terminalchoice.h), in which a copy of the program in an internal mode, the
// host (terminalhost.h), carries out the run's session. The window's process hands the
// host the run (handover.h), with the environment exactly as it would run the tool
// itself, and waits for the host to tell that the tool has ended: many terminals hand
// their command to a server and return at once. Closing the terminal ends the host and
// the tool, never the window.

// Whether the program has a controlling terminal, as when started from one, even with
// its streams redirected.
bool hasControllingTerminal();

// Runs `run` in a terminal window of its own, and returns once the tool has ended (or
// its terminal was closed); a run without a program, once its notices are shown. False,
// having done nothing, when no terminal program could show it; `why` then says so in a
// line.
bool runInTerminalWindow(const ToolRun &run, QString *why);

#endif
