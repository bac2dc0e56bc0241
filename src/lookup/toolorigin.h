#ifndef LOOKUP_TOOLORIGIN_H
#define LOOKUP_TOOLORIGIN_H

#include "environments/projectenvironment.h"

#include <QString>

// Where the tool that ran came from, and so how to install what its Python lacks.
enum class ToolSource {
    Environment, // the script's project environment
    Pipx,        // an environment of pipx's own
    UvTool,      // an environment of `uv tool install`
    Python,      // a Python's own, or a virtual environment's that is no project's
    Unknown      // its Python could not be told
};

struct ToolOrigin
{
    ToolSource source = ToolSource::Unknown;
    QString python;                                     // the Python that ran the tool, or empty
    QString environment;                                // the environment it lies in, or empty
    const EnvironmentKind *kind = ownEnvironmentKind(); // Environment: its kind
    QString project;                                    // and its project's folder
};

// `tool` as started; `environment` the script's environment when `tool` is its own.
ToolOrigin toolOrigin(const QString &tool, const QString &environment = QString(),
                      const EnvironmentKind *kind = ownEnvironmentKind(),
                      const QString &project = QString());

// The Python that a launcher made by pip, pipx or uv starts, as its own file names it,
// or empty. Each platform's file: a script's first line on Linux, the line before the
// zip archive inside the .exe on Windows.
QString launcherPython(const QString &tool);

#endif
