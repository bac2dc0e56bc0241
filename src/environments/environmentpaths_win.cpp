/*
 * Asks the shell for the application data folders and appends each manager's own subfolder, while
 * Pipenv's default hangs off the home folder. Folders are returned with forward slashes;
 * normalCase alone turns them to backslashes, for the text that is hashed.
 */
#include "environments/environmentpaths.h"

#include <QDir>

#include <windows.h>

#include <shlobj.h>

// platformdirs asks the shell for these folders, as here: the variables of the same
// names are not read.
static QString knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    QString folder;
    // KF_FLAG_DONT_VERIFY gives the path even where the folder has not been made yet.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    // The shell allocates the string and leaves it to the caller to free, also after a failure;
    // null is accepted.
    CoTaskMemFree(path);
    return folder;
}

QString poetryConfigFolder()
{
    return knownFolder(FOLDERID_RoamingAppData) + QLatin1String("/pypoetry");
}

QString poetryCacheFolder()
{
    return knownFolder(FOLDERID_LocalAppData) + QLatin1String("/pypoetry/Cache");
}

QString pipenvHomeFolder()
{
    return userHome() + QLatin1String("/.virtualenvs");
}

QString hatchDataFolder()
{
    return knownFolder(FOLDERID_LocalAppData) + QLatin1String("/hatch");
}

// platformdirs names the author as the application: pdm/pdm.
QString pdmConfigFolder()
{
    return knownFolder(FOLDERID_LocalAppData) + QLatin1String("/pdm/pdm");
}

QString pdmDataFolder()
{
    return pdmConfigFolder();
}

QString normalCase(const QString &path)
{
    // C:/Work/App becomes c:\work\app.
    return QDir::toNativeSeparators(path).toLower();
}

QString hatchIdText(const QString &path)
{
    // Only the case is folded: the separators stay as the caller passed them.
    return path.toCaseFolded();
}

QString userHome()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    return profile.isEmpty() ? QDir::homePath() : QDir::fromNativeSeparators(profile);
}
