#include "lookup/accounthome.h"
#include "lookup/findtool.h"

#include <QDir>

QString toolExecutableName()
{
    return QStringLiteral("pyinstaller");
}

QString toolInstallCommand()
{
    return QStringLiteral("pipx install pyinstaller");
}

QString environmentProgramFolder()
{
    return QStringLiteral("bin");
}

QString environmentPythonName()
{
    return QStringLiteral("python");
}

QStringList toolFallbacks()
{
    // pipx links the tool here, and pip install --user puts it here.
    QString home = QDir::homePath();
    if (QDir(home).isRoot() && !accountHome().isEmpty())
        home = accountHome();
    return {QDir(home).filePath(QStringLiteral(".local/bin/pyinstaller"))};
}
