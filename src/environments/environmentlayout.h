#ifndef ENVIRONMENTS_ENVIRONMENTLAYOUT_H
#define ENVIRONMENTS_ENVIRONMENTLAYOUT_H

#include <QString>

// How a virtual environment lies on each platform; each platform's file.

// The folder of an environment's programs: Scripts on Windows, bin elsewhere.
QString environmentProgramFolder();

// An environment's Python, in its program folder.
QString environmentPythonName();

// The tool's file name: on Windows only the .exe, never a .bat or .cmd, which would run
// under cmd.exe, which re-reads & and % in the paths.
QString toolExecutableName();

#endif
