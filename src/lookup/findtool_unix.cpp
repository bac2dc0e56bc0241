#include "environments/account.h"
#include "lookup/findtool.h"

#include <QDir>

QString toolInstallCommand()
{
    return QStringLiteral("pipx install pyinstaller");
}

QStringList toolFallbacks()
{
    // pipx links the tool here, and pip install --user puts it here.
    QString home = QDir::homePath();
    if (QDir(home).isRoot() && !accountHome().isEmpty())
        home = accountHome();
    return {QDir(home).filePath(QStringLiteral(".local/bin/pyinstaller"))};
}
