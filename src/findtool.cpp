#include "findtool.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString findTool()
{
    // The search path first, as a terminal finds it, but never the working directory.
    const QString found = QStandardPaths::findExecutable(toolExecutableName());
    if (!found.isEmpty())
        return QFileInfo(found).absoluteFilePath();
    for (const QString &candidate : toolFallbacks()) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return QString();
}

QString toolMissingMessage(const QStringList &fallbacks)
{
    QStringList folders;
    for (const QString &candidate : fallbacks)
        folders << QDir::toNativeSeparators(QFileInfo(candidate).path());
    folders.removeDuplicates();
    const QString where = folders.isEmpty()
                              ? QStringLiteral("; no Python is registered")
                              : QLatin1String(" nor in ") + folders.join(QLatin1String(", "));
    return QLatin1String("marvane: ") + toolExecutableName() +
           QLatin1String(" was not found on PATH") + where + QLatin1String("; install it with: ") +
           toolInstallCommand();
}
