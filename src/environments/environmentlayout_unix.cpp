/*
 * Gives the names that form paths such as .venv/bin/python on Unix.
 */
#include "environments/environmentlayout.h"

QString environmentProgramFolder()
{
    return QStringLiteral("bin");
}

QString environmentPythonName()
{
    return QStringLiteral("python");
}

QString toolExecutableName()
{
    return QStringLiteral("pyinstaller");
}
