/*
 * Builds the managers' default folders from the XDG variables, or from the home folder where those
 * are not set. Pipenv's is worked out apart from the others, which share xdgFolder. Path texts
 * bound for a hash come back unchanged, so a difference in letter case gives another hash.
 */
#include "environments/environmentpaths.h"

#include <QDir>

// platformdirs' XDG folders: the variable when it holds a path, else the default in home.
static QString xdgFolder(const char *variable, const char *fallback)
{
    // Trimmed first, so a variable of blanks alone counts as unset. A ~ in it is kept as it is.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? QDir(userHome()).filePath(QLatin1String(fallback)) : value;
}

QString poetryConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config") + QLatin1String("/pypoetry");
}

QString poetryCacheFolder()
{
    return xdgFolder("XDG_CACHE_HOME", ".cache") + QLatin1String("/pypoetry");
}

QString pipenvHomeFolder()
{
    // Pipenv reads XDG_DATA_HOME itself, as it stands.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // Only an unset or empty value takes the default, blanks do not. Below, mid(1) keeps the
    // slash: ~/data becomes the home folder followed by /data.
    if (data.isEmpty())
        data = userHome() + QLatin1String("/.local/share");
    else if (data == QLatin1String("~") || data.startsWith(QLatin1String("~/")))
        data = userHome() + data.mid(1);
    return data + QLatin1String("/virtualenvs");
}

QString hatchDataFolder()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share") + QLatin1String("/hatch");
}

QString pdmConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config") + QLatin1String("/pdm");
}

QString pdmDataFolder()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share") + QLatin1String("/pdm");
}

QString normalCase(const QString &path)
{
    return path;
}

QString hatchIdText(const QString &path)
{
    return path;
}

QString userHome()
{
    return QDir::homePath();
}
