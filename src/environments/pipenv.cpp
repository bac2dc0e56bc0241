#include "environments/environmentkind.h"
#include "environments/environmentpaths.h"
#include "environments/refusalline.h"
#include "environments/tomlfile.h"
#include "environments/trustedpath.h"

#include <QDir>
#include <QFileInfo>

// A pylock.toml (or pylock.NAME.toml) in `folder` that Pipenv wrote.
static bool pipenvLock(const QString &folder)
{
    QStringList locks{QStringLiteral("pylock.toml")};
    locks += QDir(folder).entryList({QStringLiteral("pylock.*.toml")}, QDir::Files, QDir::Name);
    for (const QString &lock : locks)
        if (text(at(readToml(joined(folder, lock)), "created-by")) == QLatin1String("pipenv"))
            return true;
    return false;
}

// The file that makes `folder` a Pipenv project, as Pipenv picks it: a Pipfile, else a
// pyproject.toml that is Pipenv's ([tool.pipenv], or a standard project that Pipenv
// locked); empty when the folder is no Pipenv project.
static QString pipenvManifest(const QString &folder)
{
    const QString pipfile = joined(folder, QStringLiteral("Pipfile"));
    if (QFileInfo(pipfile).isFile())
        return pipfile;
    const QString path = joined(folder, QStringLiteral("pyproject.toml"));
    const TomlFile pyproject = readToml(path);
    if (!pyproject.table)
        return QString();
    if (at(pyproject, "tool")["pipenv"].is_table())
        return path;
    // Pipenv takes any pyproject.toml with these tables for its own; the others' projects
    // have them too, so only its lock file tells that Pipenv keeps this one.
    const bool standard =
        at(pyproject, "project").is_table() || at(pyproject, "dependency-groups").is_table();
    return standard && pipenvLock(folder) ? path : QString();
}

// What a .venv file names, as Pipenv reads it: one UTF-8 path, a final line break
// allowed, from the folder of the file that it resolves to. A bare name is an
// environment there, else in Pipenv's home. Empty when Pipenv would refuse the file.
static QString redirectTarget(const QString &file, const QString &home)
{
    const QByteArray bytes = readSmallFile(file).bytes;
    QString name = QString::fromUtf8(bytes);
    if (name.toUtf8() != bytes)
        return QString();
    if (name.endsWith(QLatin1Char('\n'))) {
        name.chop(1);
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
    }
    if (name.trimmed().isEmpty() || name.startsWith(QChar(0xfeff)) ||
        name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')) ||
        name.contains(QChar(0)))
        return QString();
    const QString target = isAbsolutePath(name) ? QDir::cleanPath(QDir::fromNativeSeparators(name))
                                                : joined(QFileInfo(file).path(), name);
    const bool bare = name != QLatin1String(".") && name != QLatin1String("..") &&
                      QFileInfo(name).fileName() == name;
    if (bare && !QFileInfo(target + QLatin1String("/pyvenv.cfg")).isFile())
        return joined(home, name);
    return target;
}

// Pipenv keeps a project's environment where the project's .venv file says, else in its
// home, named from the project's folder and a hash of its Pipfile's or pyproject.toml's
// path.
static QString pipenvEnvironment(const QString &folder, QStringList *passedOver)
{
    const QString manifest = pipenvManifest(folder);
    if (manifest.isEmpty())
        return QString();
    const QString project = realFolder(folder);
    QString home = expandHome(qEnvironmentVariable("WORKON_HOME"));
    if (home.isEmpty())
        home = pipenvHomeFolder();

    // A .venv folder is the project's own, which the walk has looked at already.
    const QString redirect = joined(project, QStringLiteral(".venv"));
    const QFileInfo redirectInfo(redirect);
    if (redirectInfo.exists() && !redirectInfo.isDir()) {
        // What someone else wrote, or could have swapped, names nothing.
        const TrustedPath judged = judgePath(redirect);
        if (judged.verdict == TrustedPath::Refused) {
            // A link there the walk has judged as the project's own environment, and
            // told why already.
            if (passedOver && !redirectInfo.isSymLink())
                *passedOver << refusalLine(RefusalOf::PipenvFile, judged, redirect);
            return QString();
        }
        if (judged.verdict == TrustedPath::Trusted)
            return redirectTarget(judged.path, home);
    }

    QString name = qEnvironmentVariable("PIPENV_CUSTOM_VENV_NAME");
    if (name.isEmpty())
        name =
            firstCodePoints(
                replaced(QFileInfo(project).fileName(), QLatin1String(" &$`!*@\"()[]\\\r\n\t")),
                42) +
            QLatin1Char('-') +
            QString::fromLatin1(hashed(
                QDir::toNativeSeparators(joined(project, QFileInfo(manifest).fileName())), 6, 8));
    const QString environment = joined(home, name);
    // Pipenv writes the project's folder there: another project's environment of that
    // name is not this one's.
    const QString owner =
        QString::fromUtf8(readSmallFile(environment + QLatin1String("/.project")).bytes);
    if (QDir::cleanPath(QDir::fromNativeSeparators(owner.trimmed())) != project)
        return QString();
    return environment;
}

namespace {
class Pipenv : public EnvironmentKind
{
public:
    constexpr Pipenv() : EnvironmentKind("pipenv", "Pipenv") {}
    bool mayHoldProject(const QString &folder) const override
    {
        return QFileInfo::exists(joined(folder, QStringLiteral("Pipfile"))) ||
               QFileInfo::exists(joined(folder, QStringLiteral("pyproject.toml")));
    }
    QStringList environments(const QString &folder, QStringList *passedOver) const override
    {
        const QString environment = pipenvEnvironment(folder, passedOver);
        return environment.isEmpty() ? QStringList() : QStringList(environment);
    }
    QString installAdvice(const QString &, const QString &project,
                          const QStringList &packages) const override
    {
        // A pyproject.toml's development tools are its dev group, which the Pipfile's
        // --dev does not name there.
        const bool pyproject =
            QFileInfo(pipenvManifest(project)).fileName() == QLatin1String("pyproject.toml");
        if (isToolAlone(packages))
            return runningInProject(
                project, pyproject ? QLatin1String("pipenv install --group dev pyinstaller")
                                   : QLatin1String("pipenv install --dev pyinstaller"));
        return runningInProject(project,
                                QLatin1String("pipenv install ") + packages.join(QLatin1Char(' ')));
    }
};
} // namespace

static const Pipenv kind;

const EnvironmentKind *pipenvKind()
{
    return &kind;
}
