/*
 * Gives the names that form paths such as .venv/Scripts/python.exe on Windows.
 */
#include "environments/environmentlayout.h"

QString environmentProgramFolder()
{
    return QStringLiteral("Scripts");
}

QString environmentPythonName()
{
    return QStringLiteral("python.exe");
}

QString toolExecutableName()
{
    return QStringLiteral("pyinstaller.exe");
}
