/*
 * Works out where Hatch would keep the default environment of a project. hatchEnvironment() first
 * settles whether the folder is Hatch's project and the environment a virtual one, then takes a
 * path that is set outright, and only without one builds the path from the data folder, name and
 * id. The class below passes the result on as a list of one or none and words the install advice.
 */
#include "environments/environmentkind.h"
#include "environments/environmentpaths.h"
#include "environments/tomlfile.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Hatch keeps a project's default environment in its data folder, named from the
// project's name and a hash of its folder, or where the project's settings say.
static QString hatchEnvironment(const QString &folder)
{
    const TomlFile pyproject = readToml(joined(folder, QStringLiteral("pyproject.toml")));
    const TomlFile hatch = readToml(joined(folder, QStringLiteral("hatch.toml")));
    const bool marked =
        hatch.present || at(pyproject, "tool")["hatch"].is_table() ||
        text(at(pyproject, "build-system")["build-backend"]) == QLatin1String("hatchling.build");
    // A broken file gives no answer at all, rather than a path worked out from half the settings.
    if (!marked || hatch.broken() || pyproject.broken())
        return QString();

    const QString root = realFolder(folder);
    // Hashing the resolved folder gives a project reached through a link the same id as by its
    // real path.
    const QString id =
        QString::fromLatin1(hashed(hatchIdText(QDir::toNativeSeparators(root)), 32, 8));

    // hatch.toml's tables replace those of the same name in [tool.hatch].
    const TomlNode envs =
        at(hatch, "envs") ? at(hatch, "envs") : at(pyproject, "tool")["hatch"]["envs"];
    // The choice is between whole tables: where hatch.toml has envs without a default,
    // pyproject.toml's default is not consulted.
    const TomlNode settings = envs["default"];
    const QString type = text(settings["type"]);
    if (!type.isEmpty() && type != QLatin1String("virtual"))
        return QString();
    // The variable wins over the setting. The path is the environment itself, with no name or id
    // added; a relative "envs/x" in /srv/app means /srv/app/envs/x.
    QString path = qEnvironmentVariable("HATCH_ENV_TYPE_VIRTUAL_PATH");
    if (path.isEmpty())
        path = text(settings["path"]);
    if (!path.isEmpty())
        return isAbsolutePath(path) ? QDir::cleanPath(QDir::fromNativeSeparators(path))
                                    : realFolder(joined(root, path));

    QString name;
    // A [project] table without a usable name ends the search; only a missing table falls back to
    // the id.
    if (at(pyproject, "project").is_table()) {
        name = normalizedName(text(at(pyproject, "project")["name"]));
        if (name.isEmpty())
            return QString();
    } else {
        name = id + QLatin1String("-unmanaged");
    }
    QString data = expandHome(qEnvironmentVariable("HATCH_DATA_DIR"));
    if (data.isEmpty())
        data = hatchDataFolder();
    const QString environments = joined(data, QStringLiteral("env/virtual"));
    // Hatch keeps them flat in ~/.virtualenvs or inside the project.
    const QString resolved = realFolder(environments);
    // The added slash keeps /srv/app2 from counting as inside /srv/app.
    const bool flat = environments == joined(userHome(), QStringLiteral(".virtualenvs")) ||
                      resolved.startsWith(root + QLatin1Char('/'));
    // With name my-app and id AbCd1234, flat ends in my-app, the other in my-app/AbCd1234/my-app.
    return flat ? joined(environments, name)
                : joined(environments, name + QLatin1Char('/') + id + QLatin1Char('/') + name);
}

namespace {
class Hatch : public EnvironmentKind
{
public:
    constexpr Hatch() : EnvironmentKind("hatch", "Hatch") {}
    // Other managers' projects pass this look too, as any pyproject.toml does; hatchEnvironment()
    // turns them away.
    bool mayHoldProject(const QString &folder) const override
    {
        return QFileInfo::exists(joined(folder, QStringLiteral("pyproject.toml"))) ||
               QFileInfo::exists(joined(folder, QStringLiteral("hatch.toml")));
    }
    QStringList environments(const QString &folder, QStringList *) const override
    {
        const QString environment = hatchEnvironment(folder);
        return environment.isEmpty() ? QStringList() : QStringList(environment);
    }
    QString installAdvice(const QString &, const QString &project,
                          const QStringList &packages) const override
    {
        // Hatch installs what an environment lacks the next time it runs something there.
        const bool hatchFile = QFileInfo(joined(project, QStringLiteral("hatch.toml"))).isFile();
        // The separator closes one quote and opens the next, so two packages read "numpy",
        // "pyinstaller" inside the quotes around %1.
        return QCoreApplication::translate(
                   "marvane", "by adding \"%1\" to dependencies in %2 (Hatch's default "
                              "environment), then running in the project's folder %3: hatch run "
                              "pyinstaller --version")
            .arg(packages.join(QLatin1String("\", \"")),
                 hatchFile ? QCoreApplication::translate("marvane", "[envs.default] of hatch.toml")
                           : QCoreApplication::translate(
                                 "marvane", "[tool.hatch.envs.default] of pyproject.toml"),
                 shownPath(project));
    }
};
} // namespace

static const Hatch kind;

const EnvironmentKind *hatchKind()
{
    return &kind;
}
