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
    QString python;                // the Python that ran the tool, or empty
    ScriptEnvironment environment; // the one it lies in (folder empty: none); Environment:
                                   // the script's, with its kind and project
};

// `tool` as started; `environment` the script's environment when `tool` is its own,
// else of no folder.
ToolOrigin toolOrigin(const QString &tool,
                      const ScriptEnvironment &environment = ScriptEnvironment());

// The Python that a launcher made by pip, pipx or uv starts, as its own file names it,
// or empty. Each platform's file: a script's first line on Linux, the line before the
// zip archive inside the .exe on Windows.
QString launcherPython(const QString &tool);

#endif
