#include "window/arguments.h"
#include "firstrun/firstrun.h"

QStringList packagingArguments(const QStringList &icons, const QStringList &scripts,
                               const QString &distFolder)
{
    QStringList arguments;
    // A spec file says itself what to build: the tool refuses the options that only a
    // script takes beside it.
    if (!(scripts.size() == 1 && isSpecFile(scripts.first()))) {
        arguments << QStringLiteral("-F") << QStringLiteral("-w");
        for (const QString &icon : icons)
            arguments << QStringLiteral("-i") << icon;
    }
    arguments << scripts;
    if (!distFolder.isEmpty())
        arguments << QLatin1String("--distpath=") + distFolder;
    return arguments;
}
