#include "environments/environmentkind.h"
#include "environments/environmentpaths.h"
#include "environments/tomlfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Pipenv keeps a project's environment in its home, named from the project's folder and
// a hash of its Pipfile's path, or where the project's .venv file says.
static QString pipenvEnvironment(const QString &folder)
{
    if (!QFileInfo(joined(folder, QStringLiteral("Pipfile"))).isFile())
        return QString();
    const QString project = realFolder(folder);
    QString home = expandHome(qEnvironmentVariable("WORKON_HOME"));
    if (home.isEmpty())
        home = pipenvHomeFolder();

    // A .venv file names the environment: a path from the project, else a name in the home.
    const QString named =
        QString::fromUtf8(readSmallFile(joined(project, QStringLiteral(".venv"))).bytes).trimmed();
    if (!named.isEmpty()) {
        if (named.contains(QLatin1Char('/')) || named.contains(QDir::separator()))
            return isAbsolutePath(named) ? QDir::cleanPath(QDir::fromNativeSeparators(named))
                                         : joined(project, named);
        return joined(home, named);
    }

    QString name = qEnvironmentVariable("PIPENV_CUSTOM_VENV_NAME");
    if (name.isEmpty()) {
        const QString pipfile =
            QDir::toNativeSeparators(joined(project, QStringLiteral("Pipfile")));
        name = firstCodePoints(
                   replaced(QFileInfo(project).fileName(), QLatin1String(" &$`!*@\"()[]\\\r\n\t")),
                   42) +
               QLatin1Char('-') + QString::fromLatin1(hashed(pipfile, 6, 8));
    }
    const QString environment = joined(home, name);
    // Pipenv writes the project's folder there: another project's environment of that
    // name is not this one's.
    const QString owner =
        QString::fromUtf8(readSmallFile(environment + QLatin1String("/.project")).bytes);
    if (QDir::cleanPath(QDir::fromNativeSeparators(owner.trimmed())) != project)
        return QString();
    return environment;
}

static const ManagerKind kind("pipenv", "Pipenv", "Pipfile", pipenvEnvironment,
                              "pipenv install --dev pyinstaller", "pipenv install ");

const EnvironmentKind *pipenvKind()
{
    return &kind;
}
