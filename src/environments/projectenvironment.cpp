#include "environments/projectenvironment.h"
#include "lookup/findtool.h"
#include "environments/trustedpath.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

#include <optional>

// Parse errors come back as values; no stream formatting is linked in.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#define TOML_ENABLE_WINDOWS_COMPAT 0
#define TOML_FLOAT_CHARCONV 1
#include <toml++/toml.h>

namespace {
using Toml = std::optional<toml::table>;
using Node = toml::node_view<const toml::node>;

// Project and settings files are a few kilobytes: anything much larger is no such file.
constexpr qint64 fileLimit = 1 << 20;

// A regular file only: a FIFO or a device under a project file's name would block.
QByteArray readSmallFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > fileLimit)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.read(fileLimit + 1);
    return bytes.size() > fileLimit ? QByteArray() : bytes;
}

// A project or settings file: absent, or present and read, or present and broken (not
// TOML, truncated, binary, too large, unreadable), which gives no environment.
struct TomlFile
{
    bool present = false;
    Toml table;
    bool broken() const { return present && !table; }
};

TomlFile readToml(const QString &path)
{
    const QFileInfo info(path);
    TomlFile file;
    file.present = info.exists();
    if (!file.present)
        return file;
    const QByteArray bytes = readSmallFile(path);
    if (bytes.isEmpty() && !(info.isFile() && info.size() == 0))
        return file;
    toml::parse_result result =
        toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (result)
        file.table = std::move(result).table();
    return file;
}

Node at(const TomlFile &file, std::string_view key)
{
    return file.table ? Node(*file.table)[key] : Node();
}

QString text(Node node)
{
    const std::optional<std::string_view> value = node.value<std::string_view>();
    return value ? QString::fromUtf8(value->data(), int(value->size())) : QString();
}

// ~ and ~/... as Python's expanduser reads them.
QString expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return userHome();
    if (path.startsWith(QLatin1String("~/")) || path.startsWith(QLatin1String("~\\")))
        return userHome() + path.mid(1);
    return path;
}

QString joined(const QString &folder, const QString &name)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder) + QLatin1Char('/') + name);
}

// The folder with its links resolved, as the managers see the folder they run in; by
// its text where it does not exist.
QString realFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// The first `count` characters as Python counts them: by code point.
QString firstCodePoints(const QString &value, int count)
{
    const auto points = value.toUcs4();
    return points.size() <= count
               ? value
               : QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), count);
}

QString replaced(QString value, QLatin1String characters)
{
    for (QChar &c : value)
        if (QString(characters).contains(c))
            c = QLatin1Char('_');
    return value;
}

// urlsafe_b64encode(sha256(text)), cut as each manager cuts it.
QByteArray hashed(const QString &value, int bytes, int characters)
{
    return QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256)
        .left(bytes)
        .toBase64(QByteArray::Base64UrlEncoding)
        .left(characters);
}

// PEP 503: runs of -, _ and . become one -, in lower case.
QString normalizedName(const QString &name)
{
    QString result;
    for (const QChar c : name) {
        const bool separator =
            c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!separator)
            result += c;
        else if (!result.endsWith(QLatin1Char('-')))
            result += QLatin1Char('-');
    }
    return result.toLower();
}

bool isAbsolutePath(const QString &path)
{
    return QDir::isAbsolutePath(QDir::fromNativeSeparators(path));
}
} // namespace

QString poetryEnvironment(const QString &folder)
{
    const TomlFile pyproject = readToml(joined(folder, QStringLiteral("pyproject.toml")));
    const Node tool = at(pyproject, "tool")["poetry"];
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
        const Node mine = section.empty() ? at(local, key) : at(local, section)[key];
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

QString pipenvEnvironment(const QString &folder)
{
    if (!QFileInfo(joined(folder, QStringLiteral("Pipfile"))).isFile())
        return QString();
    const QString project = realFolder(folder);
    QString home = expandHome(qEnvironmentVariable("WORKON_HOME"));
    if (home.isEmpty())
        home = pipenvHomeFolder();

    // A .venv file names the environment: a path from the project, else a name in the home.
    const QString named =
        QString::fromUtf8(readSmallFile(joined(project, QStringLiteral(".venv")))).trimmed();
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
        QString::fromUtf8(readSmallFile(environment + QLatin1String("/.project")));
    if (QDir::cleanPath(QDir::fromNativeSeparators(owner.trimmed())) != project)
        return QString();
    return environment;
}

QString hatchEnvironment(const QString &folder)
{
    const TomlFile pyproject = readToml(joined(folder, QStringLiteral("pyproject.toml")));
    const TomlFile hatch = readToml(joined(folder, QStringLiteral("hatch.toml")));
    const bool marked =
        hatch.present || at(pyproject, "tool")["hatch"].is_table() ||
        text(at(pyproject, "build-system")["build-backend"]) == QLatin1String("hatchling.build");
    if (!marked || hatch.broken() || pyproject.broken())
        return QString();

    const QString root = realFolder(folder);
    const QString id =
        QString::fromLatin1(hashed(hatchIdText(QDir::toNativeSeparators(root)), 32, 8));

    // hatch.toml's tables replace those of the same name in [tool.hatch].
    const Node envs =
        at(hatch, "envs") ? at(hatch, "envs") : at(pyproject, "tool")["hatch"]["envs"];
    const Node settings = envs["default"];
    const QString type = text(settings["type"]);
    if (!type.isEmpty() && type != QLatin1String("virtual"))
        return QString();
    QString path = qEnvironmentVariable("HATCH_ENV_TYPE_VIRTUAL_PATH");
    if (path.isEmpty())
        path = text(settings["path"]);
    if (!path.isEmpty())
        return isAbsolutePath(path) ? QDir::cleanPath(QDir::fromNativeSeparators(path))
                                    : realFolder(joined(root, path));

    QString name;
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
    const bool flat = environments == joined(userHome(), QStringLiteral(".virtualenvs")) ||
                      resolved.startsWith(root + QLatin1Char('/'));
    return flat ? joined(environments, name)
                : joined(environments, name + QLatin1Char('/') + id + QLatin1Char('/') + name);
}

EnvironmentCheck checkEnvironment(const QString &environment)
{
    EnvironmentCheck check;
    const QString shown = QDir::toNativeSeparators(environment);
    QString owner;
    // Each part is reached from what the one before it resolved to: no link is read twice.
    auto judged = [&](const QString &part, const TrustedPath *from = nullptr) {
        const TrustedPath result =
            from ? judgePath(*from, QFileInfo(part).fileName()) : judgePath(part);
        if (result.verdict != TrustedPath::Refused)
            return result;
        QString line;
        if (result.onTheWay) {
            // The environment itself a link: "…/.venv: a link made by …".
            if (QDir::cleanPath(result.step) == QDir::cleanPath(environment) &&
                !result.link.isEmpty())
                line = QCoreApplication::translate("marvane",
                                                   "marvane: passed over the environment %1: %2")
                           .arg(shown, result.link);
            else
                line = QCoreApplication::translate("marvane",
                                                   "marvane: passed over the environment %1: %2 %3")
                           .arg(shown, QDir::toNativeSeparators(result.step), result.reason);
        } else {
            const QString by = owner.isEmpty() ? result.owner : owner;
            line = QDir::cleanPath(result.path) != QDir::cleanPath(part)
                       ? QCoreApplication::translate("marvane",
                                                     "marvane: passed over the environment %1, "
                                                     "owned by %2: %3 leads to %4, which %5")
                             .arg(shown, by, QDir::toNativeSeparators(part),
                                  QDir::toNativeSeparators(result.path), result.reason)
                       : QCoreApplication::translate("marvane",
                                                     "marvane: passed over the environment %1, "
                                                     "owned by %2: %3 %4")
                             .arg(shown, by, QDir::toNativeSeparators(part), result.reason);
        }
        check.refusal = line;
        return result;
    };
    const TrustedPath folder = judged(environment);
    if (folder.verdict != TrustedPath::Trusted)
        return check;
    owner = folder.owner;
    const TrustedPath config = judged(folder.path + QLatin1String("/pyvenv.cfg"), &folder);
    if (config.verdict != TrustedPath::Trusted || !QFileInfo(config.path).isFile())
        return check;
    check.found = true;
    const TrustedPath programs =
        judged(folder.path + QLatin1Char('/') + environmentProgramFolder(), &folder);
    if (programs.verdict != TrustedPath::Trusted)
        return check;
    const TrustedPath tool =
        judged(programs.path + QLatin1Char('/') + toolExecutableName(), &programs);
    const QFileInfo file(tool.path);
    if (tool.verdict == TrustedPath::Trusted && file.isFile() && file.isExecutable())
        check.tool = tool.path;
    return check;
}

QString environmentRefusal(const QString &environment)
{
    return checkEnvironment(environment).refusal;
}

ScriptEnvironment scriptEnvironment(const QString &script, QStringList *passedOver)
{
    if (script.isEmpty())
        return ScriptEnvironment();
    // By the path's text alone: a typed folder that does not exist still has parents.
    QString folder = QFileInfo(script).absolutePath();
    for (;;) {
        const ScriptEnvironment candidates[] = {
            {QDir(folder).filePath(QStringLiteral(".venv")), ProjectManager::None, folder, {}},
            {QDir(folder).filePath(QStringLiteral("venv")), ProjectManager::None, folder, {}},
            {QString(), ProjectManager::Poetry, folder, {}},
            {QString(), ProjectManager::Pipenv, folder, {}},
            {QString(), ProjectManager::Hatch, folder, {}}};
        // Most folders are no project: one look for each manager's file, not a rule each.
        bool project = false;
        for (const char *name : {"pyproject.toml", "Pipfile", "hatch.toml"})
            project = project || QFileInfo::exists(QDir(folder).filePath(QLatin1String(name)));
        for (ScriptEnvironment candidate : candidates) {
            if (candidate.manager != ProjectManager::None && !project)
                break;
            switch (candidate.manager) {
            case ProjectManager::Poetry:
                candidate.folder = poetryEnvironment(folder);
                break;
            case ProjectManager::Pipenv:
                candidate.folder = pipenvEnvironment(folder);
                break;
            case ProjectManager::Hatch:
                candidate.folder = hatchEnvironment(folder);
                break;
            case ProjectManager::None:
                break;
            }
            if (candidate.folder.isEmpty())
                continue;
            // Most folders have none: the bare existence check is the cheap one. A link is
            // judged before anything behind it is looked at, where the system would refuse
            // to follow it (fs.protected_symlinks) as where it would not.
            const QFileInfo entry(candidate.folder);
            const QString config = candidate.folder + QLatin1String("/pyvenv.cfg");
            if (!entry.isSymLink() &&
                (!entry.exists() || !QFileInfo::exists(config) || !QFileInfo(config).isFile()))
                continue;
            // Someone else's is passed over, and the walk goes on.
            const EnvironmentCheck check = checkEnvironment(candidate.folder);
            if (!check.refusal.isEmpty()) {
                if (passedOver)
                    *passedOver << check.refusal;
                continue;
            }
            if (check.found) {
                candidate.tool = check.tool;
                return candidate;
            }
        }
        // A drive's root, a share's (//server/share) or the file system's.
        const QString parent = QFileInfo(folder).path();
        if (parent == folder || QDir(folder).isRoot())
            return ScriptEnvironment();
        folder = parent;
    }
}

QString projectEnvironment(const QString &script, QStringList *passedOver)
{
    return scriptEnvironment(script, passedOver).folder;
}

QString managerName(ProjectManager manager)
{
    switch (manager) {
    case ProjectManager::Poetry:
        return QStringLiteral("Poetry");
    case ProjectManager::Pipenv:
        return QStringLiteral("Pipenv");
    case ProjectManager::Hatch:
        return QStringLiteral("Hatch");
    case ProjectManager::None:
        break;
    }
    return QString();
}

QString managerInstallAdvice(ProjectManager manager, const QString &project,
                             const QStringList &packages)
{
    const QString folder = QDir::toNativeSeparators(project);
    const QString names = packages.join(QLatin1Char(' '));
    const auto running = [&](const QString &command) {
        return QCoreApplication::translate("marvane", "by running in the project's folder %1: %2")
            .arg(folder, command);
    };
    switch (manager) {
    case ProjectManager::Poetry:
        return running(packages == QStringList(QStringLiteral("pyinstaller"))
                           ? QStringLiteral("poetry add --group dev pyinstaller")
                           : QLatin1String("poetry add ") + names);
    case ProjectManager::Pipenv:
        return running(packages == QStringList(QStringLiteral("pyinstaller"))
                           ? QStringLiteral("pipenv install --dev pyinstaller")
                           : QLatin1String("pipenv install ") + names);
    case ProjectManager::Hatch: {
        // Hatch installs what an environment lacks the next time it runs something there.
        const bool hatchFile = QFileInfo(joined(project, QStringLiteral("hatch.toml"))).isFile();
        return QCoreApplication::translate(
                   "marvane", "by adding \"%1\" to dependencies in %2 (Hatch's default "
                              "environment), then running in the project's folder %3: hatch run "
                              "pyinstaller --version")
            .arg(packages.join(QLatin1String("\", \"")),
                 hatchFile ? QCoreApplication::translate("marvane", "[envs.default] of hatch.toml")
                           : QCoreApplication::translate(
                                 "marvane", "[tool.hatch.envs.default] of pyproject.toml"),
                 folder);
    }
    case ProjectManager::None:
        break;
    }
    return QString();
}
