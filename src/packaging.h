#ifndef PACKAGING_H
#define PACKAGING_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The local paths that a box's text names: one per dropped file URL or typed line.
QStringList boxPaths(const QString &text);

// Where "输出到桌面" sends the executable: dist in the desktop folder that the platform
// names, else in Desktop under the profile (UserProfile, else the home folder).
QString desktopDistFolder(const QProcessEnvironment &environment);

// The tool's arguments; an empty distFolder means the tool's own default.
QStringList packagingArguments(const QStringList &icons, const QStringList &scripts,
                               const QString &distFolder);

// Where pip and pipx put the tool, tried in this order when the search path has none:
// on Windows the Scripts folders of the Pythons that the registry names, on Linux
// ~/.local/bin.
QStringList toolFallbacks();

// Absolute path of the packaging tool: on the search path, else the first of
// toolFallbacks() that is an executable file; or empty.
QString findTool();

// The line that tells where the tool was looked for in vain, and how to install it.
QString toolMissingMessage(const QStringList &fallbacks);

// Writes a line on the program's standard error where it has one: started from a
// terminal or a console. Started from a desktop menu or Explorer, nobody sees it.
void tellTerminal(const QString &line);

// Runs the tool on the program's own terminal and returns when it has ended.
void runTool(const QString &program, const QStringList &arguments);

#endif
