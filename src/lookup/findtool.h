#ifndef FINDTOOL_H
#define FINDTOOL_H

#include "environments/projectenvironment.h"

#include <QString>
#include <QStringList>

// The tool that a press runs, and the script's project environment when it has one.
struct FoundTool
{
    QString program;              // absolute path of the tool, or empty: none anywhere
    QString environment;          // the script's virtual environment, or empty: none
    bool fromEnvironment = false; // program is the environment's own tool
    ProjectManager manager = ProjectManager::None; // the manager that made the environment
    QString project;                               // the folder of the manager's project
    QStringList passedOver; // a line for each environment on the way not trusted
};

// The script's project environment, else the search path, else the first of
// toolFallbacks() that is an executable file. `script` is the first script path, or
// empty.
FoundTool findTool(const QString &script);

// The line that tells that the script's environment lacks the tool, so that the
// executable is made without its packages, and how to install it there.
QString environmentLacksToolMessage(const QString &environment,
                                    ProjectManager manager = ProjectManager::None,
                                    const QString &project = QString());

// The line that tells where the tool was looked for in vain, and how to install it.
QString toolMissingMessage(const QStringList &fallbacks, const QString &environment = QString(),
                           ProjectManager manager = ProjectManager::None,
                           const QString &project = QString());

// The command that installs the tool into an environment of no manager: with uv for one
// that uv made, which has no pip, else with the environment's own pip.
QString environmentInstallCommand(const QString &environment);

// Whether uv made the environment: its pyvenv.cfg names uv.
bool madeByUv(const QString &environment);

// Each platform's file provides these.

// Where pip, pipx and uv put the tool, tried in this order when the search path has
// none: on Windows the Scripts folders of the Pythons that the registry names, then
// %USERPROFILE%\.local\bin; on Linux ~/.local/bin.
QStringList toolFallbacks();

// The tool's file name: on Windows only the .exe, never a .bat or .cmd, which would run
// under cmd.exe, which re-reads & and % in the paths.
QString toolExecutableName();

// The command that installs the tool.
QString toolInstallCommand();

// The folder of an environment's programs: Scripts on Windows, bin elsewhere.
QString environmentProgramFolder();

// An environment's Python, in its program folder.
QString environmentPythonName();

#endif
