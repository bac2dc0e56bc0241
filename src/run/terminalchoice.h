#ifndef RUN_TERMINALCHOICE_H
#define RUN_TERMINALCHOICE_H

#include <QProcessEnvironment>
#include <QStringList>

// Linux: the command line that opens a terminal window of its own running `command` (a
// program and its arguments, each handed over as one argument, never through a shell),
// in the terminal that the desktop picks, in this order: xdg-terminal-exec; the terminal
// that $TERMINAL names, when it is one of those below; Debian's x-terminal-emulator; the
// desktop's own terminal (by XDG_CURRENT_DESKTOP); then gnome-terminal, kgx, konsole,
// xfce4-terminal, mate-terminal, qterminal, lxterminal, foot, xterm. Programs are looked
// for on the environment's PATH. Empty when there is none.
QStringList
terminalCommand(const QStringList &command,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The terminals looked for, for the line that says none was found.
QStringList knownTerminals();

#endif
