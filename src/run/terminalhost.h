#ifndef RUN_TERMINALHOST_H
#define RUN_TERMINALHOST_H

#include <QString>
#include <QStringList>

// Linux: started from a desktop's menu, the program has no terminal, and the tool's
// output and errors would be lost. A terminal window of its own is opened for the run
// instead (see terminalchoice.h), in which a copy of the program in an internal mode, the
// host, runs the tool. The window's process hands the host the run over a socket in a
// folder of the user's own (the program, its arguments, the working folder and the
// environment, exactly as it would run the tool itself), so that nothing of them passes
// through the terminal's command line, and waits for the host to tell that the tool has
// ended: many terminals hand their command to a server and return at once. Closing the
// terminal ends the host and the tool, never the window.

// Whether the program has a controlling terminal, as when started from one, even with
// its streams redirected.
bool hasControllingTerminal();

// Runs the tool in a terminal window of its own, after the notice if there is one, and
// returns once the tool has ended (or its terminal was closed); when it succeeded, the
// window shows the lines of `check` (encodeCheck, see firstrun.h) too. False, having done
// nothing, when no terminal program could show it; `why` then says so in a line.
bool runInTerminalWindow(const QString &program, const QStringList &arguments,
                         const QString &notice, const QString &check, QString *why);

// Shows a line in a terminal window of its own, kept until Enter; false as above.
bool sayInTerminalWindow(const QString &line, QString *why);

// True when the command line asks for the host.
bool isTerminalHost(int argc, char *argv[]);

// The host's whole life: the tool's exit status.
int terminalHostMain(int argc, char *argv[]);

#endif
