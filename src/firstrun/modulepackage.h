#ifndef FIRSTRUN_MODULEPACKAGE_H
#define FIRSTRUN_MODULEPACKAGE_H

#include <QString>

// The package on PyPI whose installation provides the top-level module `module`, or
// empty when none is known: a guessed name could install someone else's package.
QString packageForModule(const QString &module);

// How the system adds a module of Python's own that its Python may lack (Debian splits
// tkinter off), as a command; empty elsewhere and for the others. Each platform's file.
QString systemPackageCommand(const QString &module);

#endif
