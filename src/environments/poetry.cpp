#include "environments/environmentkind.h"
#include "environments/environmentpaths.h"
#include "environments/tomlfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVersionNumber>

// Poetry keeps a project's environments in its cache folder, named from the project's
// name and a hash of its folder, one a Python version; envs.toml records the one in use.
static QString poetryEnvironment(const QString &folder)
{
    const TomlFile pyproject = readToml(joined(folder, QStringLiteral("pyproject.toml")));
    const TomlNode tool = at(pyproject, "tool")["poetry"];
    // Poetry's own table, or a lock file beside a standard [project] table.
    if (!tool.is_table() && !(at(pyproject, "project").is_table() &&
                              QFileInfo(joined(folder, QStringLiteral("poetry.lock"))).isFile()))
        return QString();

    // The project's poetry.toml over the user's config.toml; the environment over both.
    // Poetry stops at a broken one; so does the lookup.
    const TomlFile local = readToml(joined(folder, QStringLiteral("poetry.toml")));
    QString configFolder = qEnvironmentVariable("POETRY_CONFIG_DIR");
    if (configFolder.isEmpty())
        configFolder = poetryConfigFolder();
    const TomlFile user = readToml(joined(configFolder, QStringLiteral("config.toml")));
    if (local.broken() || user.broken())
        return QString();
    auto setting = [&](std::string_view section, std::string_view key) {
        const TomlNode mine = section.empty() ? at(local, key) : at(local, section)[key];
        return mine ? mine : section.empty() ? at(user, key) : at(user, section)[key];
    };

    const QByteArray inProjectVariable = qgetenv("POETRY_VIRTUALENVS_IN_PROJECT");
    const bool inProject = !inProjectVariable.isNull()
                               ? inProjectVariable.toLower() == "true" || inProjectVariable == "1"
                               : setting("virtualenvs", "in-project").value_or(false);
    if (inProject)
        return QString();

    QString cache = qEnvironmentVariable("POETRY_CACHE_DIR");
    if (cache.isEmpty())
        cache = text(setting({}, "cache-dir"));
    if (cache.isEmpty())
        cache = poetryCacheFolder();
    QString environments = qEnvironmentVariable("POETRY_VIRTUALENVS_PATH");
    if (environments.isEmpty())
        environments = text(setting("virtualenvs", "path"));
    if (environments.isEmpty())
        environments = QStringLiteral("{cache-dir}/virtualenvs");
    environments = expandHome(environments.replace(QLatin1String("{cache-dir}"), cache));

    QString name = text(at(pyproject, "project")["name"]);
    if (name.isEmpty())
        name = text(tool["name"]);
    if (name.isEmpty())
        name = QStringLiteral("non-package-mode");
    name = firstCodePoints(replaced(normalizedName(name), QLatin1String(" $`!*@\"\\\r\n\t")), 42);
    const QString base = name + QLatin1Char('-') +
                         QString::fromLatin1(hashed(normalCase(realFolder(folder)), 32, 8));

    // The Python that Poetry recorded for the project, else the newest one made.
    const TomlFile recorded = readToml(joined(environments, QStringLiteral("envs.toml")));
    if (recorded.broken())
        return QString();
    QString minor = text(at(recorded, base.toStdString())["minor"]);
    if (minor.isEmpty()) {
        QVersionNumber newest;
        const QString prefix = base + QLatin1String("-py");
        for (const QString &entry :
             QDir(environments).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!entry.startsWith(prefix))
                continue;
            const QVersionNumber version = QVersionNumber::fromString(entry.mid(prefix.size()));
            if (!version.isNull() && version > newest) {
                newest = version;
                minor = entry.mid(prefix.size());
            }
        }
    }
    if (minor.isEmpty())
        return QString();
    return joined(environments, base + QLatin1String("-py") + minor);
}

static const ManagerKind kind("poetry", "Poetry", "pyproject.toml", poetryEnvironment,
                              "poetry add --group dev pyinstaller", "poetry add ");

const EnvironmentKind *poetryKind()
{
    return &kind;
}
