#ifndef FINDTOOL_H
#define FINDTOOL_H

#include <QString>
#include <QStringList>

// Absolute path of the packaging tool: on the search path, else the first of
// toolFallbacks() that is an executable file; or empty.
QString findTool();

// The line that tells where the tool was looked for in vain, and how to install it.
QString toolMissingMessage(const QStringList &fallbacks);

// Each platform's file provides these.

// Where pip and pipx put the tool, tried in this order when the search path has none:
// on Windows the Scripts folders of the Pythons that the registry names, on Linux
// ~/.local/bin.
QStringList toolFallbacks();

// The tool's file name: on Windows only the .exe, never a .bat or .cmd, which would run
// under cmd.exe, which re-reads & and % in the paths.
QString toolExecutableName();

// The command that installs the tool.
QString toolInstallCommand();

#endif
