/*
 * Builds the Windows folders that several Python project tools use, from environment variables or
 * the user's home folder, and brings paths into comparable forms.
 */
#include "projectenvironment.h"

#include <QDir>

// platformdirs' Windows folders come from these variables, which Windows always sets.
static QString knownFolder(const char *variable)
{
    return QDir::fromNativeSeparators(qEnvironmentVariable(variable));
}

QString poetryConfigFolder()
{
    return knownFolder("APPDATA") + QLatin1String("/pypoetry");
}

QString poetryCacheFolder()
{
    return knownFolder("LOCALAPPDATA") + QLatin1String("/pypoetry/Cache");
}

QString pipenvHomeFolder()
{
    return userHome() + QLatin1String("/.virtualenvs");
}

QString hatchDataFolder()
{
    return knownFolder("LOCALAPPDATA") + QLatin1String("/hatch");
}

// Two spellings of one path compare equal after this: C:/Work/App and c:\work\APP both give
// c:\work\app.
QString normalCase(const QString &path)
{
    return QDir::toNativeSeparators(path).toLower();
}

QString hatchIdText(const QString &path)
{
    return path.toCaseFolded();
}

QString userHome()
{
    // An unset or empty variable falls back to Qt's home folder, which already has forward
    // slashes.
    const QString profile = qEnvironmentVariable("USERPROFILE");
    return profile.isEmpty() ? QDir::homePath() : QDir::fromNativeSeparators(profile);
}
