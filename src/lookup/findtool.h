#ifndef LOOKUP_FINDTOOL_H
#define LOOKUP_FINDTOOL_H

#include "environments/environmentlayout.h"
#include "environments/projectenvironment.h"

#include <QString>
#include <QStringList>

// The tool that a press runs, and the script's project environment when it has one.
struct FoundTool
{
    QString program;               // absolute path of the tool, or empty: none anywhere
    ScriptEnvironment environment; // the script's virtual environment; folder empty: none
    bool fromEnvironment = false;  // program is the environment's own tool
    QStringList passedOver;        // a line for each environment on the way not trusted
};

// The script's project environment, else the search path, else the first of
// toolFallbacks() that is an executable file. `script` is the first script path, or
// empty.
FoundTool findTool(const QString &script);

// The line that tells that the script's environment lacks the tool, so that the
// executable is made without its packages, and how to install it there.
QString environmentLacksToolMessage(const ScriptEnvironment &environment);

// The line that tells where the tool was looked for in vain, and how to install it.
// Without an environment (folder empty), nothing is said of one.
QString toolMissingMessage(const QStringList &fallbacks,
                           const ScriptEnvironment &environment = ScriptEnvironment());

// Each platform's file provides these.

// Where pip, pipx and uv put the tool, tried in this order when the search path has
// none: on Windows the Scripts folders of the Pythons that the registry names, then
// %USERPROFILE%\.local\bin; on Linux ~/.local/bin.
QStringList toolFallbacks();

// The command that installs the tool.
QString toolInstallCommand();

#endif
