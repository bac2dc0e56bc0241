#include "environments/environmentkind.h"
#include "environments/environmentlayout.h"
#include "environments/environmentpaths.h"
#include "environments/tomlfile.h"

#include <QDir>
#include <QFileInfo>
#include <QVersionNumber>

// PDM keeps a project's environment in the project's .venv by default, which the
// project's own kind finds. Set not to (venv.in_project false), it keeps it in its
// venv.location, named <folder>-<hash of the folder>-<Python's version>, and writes the
// Python it chose there into the project's .pdm-python.
static QString pdmEnvironment(const QString &folder)
{
    // The Python that the project uses, as PDM reads it: PDM_PYTHON, else .pdm-python.
    QString python = qEnvironmentVariable("PDM_PYTHON");
    if (python.isEmpty())
        python =
            QString::fromUtf8(readSmallFile(joined(folder, QStringLiteral(".pdm-python"))).bytes)
                .trimmed();
    if (!python.isEmpty()) {
        python = QDir::fromNativeSeparators(python);
        const QFileInfo file(python);
        if (!isAbsolutePath(python) ||
            file.dir().dirName().compare(environmentProgramFolder(), Qt::CaseInsensitive) != 0)
            return QString();
        const QString environment = QDir::cleanPath(file.path() + QLatin1String("/.."));
        // The project's own .venv has been looked at already.
        return environment == joined(folder, QStringLiteral(".venv")) ? QString() : environment;
    }

    // None saved: the project's environments in venv.location, the newest Python's.
    QString config = qEnvironmentVariable("PDM_CONFIG_FILE");
    if (config.isEmpty())
        config = joined(pdmConfigFolder(), QStringLiteral("config.toml"));
    const TomlFile settings = readToml(config);
    if (settings.broken())
        return QString();
    QString location = expandHome(text(at(settings, "venv")["location"]));
    if (location.isEmpty())
        location = joined(pdmDataFolder(), QStringLiteral("venvs"));
    // The project's folder as PDM runs in it, its links resolved, hashed with MD5 as
    // PDM's hash_path does.
    const QString root = realFolder(folder);
    const QString prefix = QFileInfo(root).fileName() + QLatin1Char('-') +
                           QString::fromLatin1(hashed(root, 16, 8, QCryptographicHash::Md5)) +
                           QLatin1Char('-');
    QString newest;
    QVersionNumber newestVersion;
    for (const QString &entry : QDir(location).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.startsWith(prefix))
            continue;
        const QVersionNumber version = QVersionNumber::fromString(entry.mid(prefix.size()));
        if (newest.isEmpty() || version > newestVersion) {
            newest = entry;
            newestVersion = version;
        }
    }
    return newest.isEmpty() ? QString() : joined(location, newest);
}

static const ManagerKind kind("pdm", "PDM", "pyproject.toml", pdmEnvironment,
                              "pdm add -d pyinstaller", "pdm add ");

const EnvironmentKind *pdmKind()
{
    return &kind;
}
