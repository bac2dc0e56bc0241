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

// Absolute path of the packaging tool on the search path, or empty.
QString findTool();

// Runs the tool on the program's own terminal and returns when it has ended.
void runTool(const QString &program, const QStringList &arguments);

#endif
