/*
 * Puts the fixed switches first, then an -i pair per icon, the scripts and the folder: a.ico and
 * b.py give -F -w -i a.ico b.py.
 */
#include "window/arguments.h"

QStringList packagingArguments(const QStringList &icons, const QStringList &scripts,
                               const QString &distFolder)
{
    QStringList arguments{QStringLiteral("-F"), QStringLiteral("-w")};
    for (const QString &icon : icons)
        arguments << QStringLiteral("-i") << icon;
    arguments << scripts;
    if (!distFolder.isEmpty())
        arguments << QLatin1String("--distpath=") + distFolder;
    return arguments;
}
