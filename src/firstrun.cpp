/*
 * Works out, after a successful run of the packaging tool, which modules the built executable will
 * lack and how to install them. firstRunCheck gathers, in the tool's working folder, what has to
 * be known about the run; encodeCheck and decodeCheck carry that as JSON text to a host that runs
 * the tool. Afterwards firstRunLines reads the tool's warning list, has missingModules pick the
 * entries that matter, asks toolOrigin which Python ran the tool, and lets missingModulesLines
 * word the result. The functions share no state but the FirstRunCheck handed along, and an empty
 * string means that there is nothing to tell.
 */
#include "firstrun.h"
#include "findtool.h"
#include "modulepackage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The name that the tool gives a build without --name: the first script's, as Python's
// os.path.splitext cuts it.
static QString buildName(const QString &script)
{
    // Cuts at the last dot unless only dots stand before it: "my.app.py" has its last dot at 6 and
    // gives "my.app", while ".py" (dot at 0), "..py" (a dot before the dot) and "app" (no dot, -1)
    // stay whole.
    const QString file = QFileInfo(script).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    bool dotsOnly = true;
    for (int i = 0; i < dot && dotsOnly; ++i)
        dotsOnly = file.at(i) == QLatin1Char('.');
    return dot > 0 && !dotsOnly ? file.left(dot) : file;
}

FirstRunCheck firstRunCheck(const QStringList &scripts, const QString &tool,
                            const QString &environment, ProjectManager manager,
                            const QString &project)
{
    // The paths below are resolved against the current folder at once, so this must be called
    // while that is the folder the tool will run in. Without scripts check.list stays empty, and
    // firstRunLines then returns nothing.
    FirstRunCheck check;
    if (!scripts.isEmpty()) {
        const QString name = buildName(scripts.first());
        // For app.py in /work this is /work/build/app/warn-app.txt; the build's name stands in it
        // twice.
        check.list = QDir::current().absoluteFilePath(QLatin1String("build/") + name +
                                                      QLatin1String("/warn-") + name +
                                                      QLatin1String(".txt"));
    }
    // The tool writes each script as os.path.abspath made it: on Windows a path without a
    // drive is on the current one.
    for (const QString &script : scripts) {
        // Both spellings are kept, as given and absolute, because the importers in the list are
        // matched against these texts. In /work, "app.py" adds "/work/app.py" too; a path that is
        // already absolute and clean is added once.
        check.scripts << script;
        const QString absolute =
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(script).absoluteFilePath()));
        if (absolute != script)
            check.scripts << absolute;
    }
    check.tool = tool;
    check.environment = environment;
    check.manager = manager;
    check.project = project;
    return check;
}

// "a and b", "a, b and c".
static QString listed(const QStringList &items)
{
    // One item stands alone and none gives an empty string; the code below needs at least two.
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QLatin1String(", ")) + QLatin1String(" and ") +
           items.last();
}

static QString quoted(const QString &path)
{
    // The quotes keep a path with spaces one argument when the user copies the command.
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// The words after "install them there": the command, as the line on an environment that
// lacks the tool words it for each kind.
static QString installAdvice(const ToolOrigin &origin, const QStringList &packages)
{
    const QString names = packages.join(QLatin1Char(' '));
    const QString folder = QLatin1String("running in the project's folder ") +
                           QDir::toNativeSeparators(origin.project) + QLatin1String(": ");
    const QString inProject = QLatin1String("by ") + folder;
    // Expects at least one package, as missingModulesLines ensures: the uv command puts "--with"
    // before the first name, and the join repeats it before each further one, so a and b give
    // "--with a --with b". A case that breaks out ends at the pip command on the last line.
    switch (origin.source) {
    case ToolSource::Pipx:
        return QLatin1String("with: pipx inject pyinstaller ") + names;
    case ToolSource::UvTool:
        return QLatin1String("with: uv tool install pyinstaller --with ") +
               packages.join(QLatin1String(" --with "));
    case ToolSource::Environment:
        switch (origin.manager) {
        case ProjectManager::Poetry:
            return inProject + QLatin1String("poetry add ") + names;
        case ProjectManager::Pipenv:
            return inProject + QLatin1String("pipenv install ") + names;
        case ProjectManager::Hatch: {
            // Each name is quoted since it goes into a TOML array, not on a command line.
            QStringList strings;
            for (const QString &package : packages)
                strings << QLatin1Char('"') + package + QLatin1Char('"');
            // The table's name depends on the file: hatch.toml leaves out the "tool.hatch" prefix
            // that pyproject.toml needs.
            const bool hatchFile =
                QFileInfo(QDir(origin.project).filePath(QStringLiteral("hatch.toml"))).isFile();
            return QLatin1String("by adding ") + strings.join(QLatin1String(", ")) +
                   QLatin1String(" to dependencies in ") +
                   (hatchFile ? QLatin1String("[envs.default] of hatch.toml")
                              : QLatin1String("[tool.hatch.envs.default] of pyproject.toml")) +
                   QLatin1String(" (Hatch's default environment), then ") + folder +
                   QLatin1String("hatch run pyinstaller --version");
        }
        // This leaves the inner switch only: an environment without a manager goes on to the uv
        // test below.
        case ProjectManager::None:
            break;
        }
        // The project's folder is taken to be the one that holds the environment: /p/.venv gives
        // /p. Without a pyproject.toml there, "uv add" has no project to add to, so the packages
        // go straight into the environment.
        if (environmentInstallCommand(origin.environment).startsWith(QLatin1String("uv "))) {
            // A uv project's next `uv sync` removes what `uv add` did not add.
            const QString project = QFileInfo(origin.environment).absolutePath();
            if (QFileInfo(QDir(project).filePath(QStringLiteral("pyproject.toml"))).isFile())
                return QLatin1String("by running in the project's folder ") +
                       QDir::toNativeSeparators(project) + QLatin1String(": uv add ") + names;
            return QLatin1String("with: uv pip install --python ") + quoted(origin.environment) +
                   QLatin1Char(' ') + names;
        }
        break;
    case ToolSource::Python:
        break;
    case ToolSource::Unknown:
        return QString();
    }
    // Naming the interpreter by its path installs for the Python that ran the tool, not for
    // whichever pip is first on the search path.
    return QLatin1String("with: ") + quoted(origin.python) + QLatin1String(" -m pip install ") +
           names;
}

static QString whereItRan(const ToolOrigin &origin)
{
    const QString python = QDir::toNativeSeparators(origin.python);
    switch (origin.source) {
    case ToolSource::Environment: {
        QString environment = QDir::toNativeSeparators(origin.environment);
        if (origin.manager != ProjectManager::None)
            environment += QLatin1String(" (") + managerName(origin.manager) + QLatin1String("'s)");
        return QLatin1String("the tool ran in the script's environment ") + environment +
               QLatin1String(", with ") + python;
    }
    case ToolSource::Pipx:
        return QLatin1String("the tool ran in pipx's environment for it, with ") + python;
    case ToolSource::UvTool:
        return QLatin1String("the tool ran in uv's environment for it, with ") + python;
    case ToolSource::Python:
        return QLatin1String("the tool ran with ") + python;
    case ToolSource::Unknown:
        break;
    }
    return QLatin1String("which Python ran the tool could not be told");
}

QString missingModulesLines(const QList<MissingModule> &modules, const ToolOrigin &origin)
{
    // Each module goes into atStart or later, which say what is lacking, and besides into at most
    // one of system, unknown and packages, which say what to do about it.
    QStringList atStart, later, packages, unknown, system;
    for (const MissingModule &module : modules) {
        QStringList files;
        for (const QString &file : module.files)
            files << QDir::toNativeSeparators(file);
        const QString by = QLatin1String("imported by ") + files.join(QLatin1String(", "));
        if (module.atStart)
            atStart << module.name + QLatin1String(" (") + by + QLatin1Char(')');
        else
            later << module.name + QLatin1String(" (") + module.kinds + QLatin1String(", ") + by +
                         QLatin1Char(')');
        // Packages are looked up by the top-level name: for "yaml.nodes" that is "yaml".
        const QString top = module.name.section(QLatin1Char('.'), 0, 0);
        const QString command = systemPackageCommand(top);
        const QString package = packageForModule(top);
        // The system's command is tried first, so a module that the system ships apart is not also
        // offered as a package or reported as unknown.
        if (!command.isEmpty()) {
            system << top +
                          QLatin1String(" comes with Python, but this system ships it apart: "
                                        "install it with: ") +
                          command;
        } else if (package.isEmpty()) {
            // The test for duplicates is nested on purpose: joined to the condition above, a
            // repeated name would fall through to the next branch and put an empty package name
            // into the command.
            if (!unknown.contains(module.name))
                unknown << module.name;
        } else if ((module.atStart || !module.kinds.contains(QLatin1String("conditional"))) &&
                   !packages.contains(package)) {
            // A conditional import is often another platform's: its package is named, not
            // installed.
            packages << package;
        }
    }
    if (atStart.isEmpty() && later.isEmpty())
        return QString();
    // Two submodules of one module give the same line, for it names only the top-level part.
    system.removeDuplicates();
    QStringList lines;
    if (!atStart.isEmpty())
        lines << QLatin1String("marvane: the executable will stop at its start: it lacks ") +
                     atStart.join(QLatin1String(", "));
    // The wording follows from the line before: "it also lacks" needs the line on the start to
    // refer to.
    if (!later.isEmpty())
        lines << QLatin1String("marvane: ") +
                     (atStart.isEmpty() ? QLatin1String("the executable lacks")
                                        : QLatin1String("it also lacks")) +
                     QLatin1String(", for code that imports them only when it runs: ") +
                     later.join(QLatin1String(", "));
    // Where the tool ran is told even when no package can be named, as with modules that are all
    // unknown.
    QString ran = QLatin1String("marvane: ") + whereItRan(origin);
    if (!packages.isEmpty()) {
        // Empty advice means that the origin is unknown: the packages are still named, but without
        // a command.
        const QString advice = installAdvice(origin, packages);
        ran += advice.isEmpty() ? QLatin1String("; install ") + listed(packages) +
                                      QLatin1String(" where the tool's Python finds them")
                                : QLatin1String("; install ") + listed(packages) +
                                      QLatin1String(" there ") + advice;
    }
    lines << ran;
    for (const QString &line : system)
        lines << QLatin1String("marvane: ") + line;
    if (!unknown.isEmpty())
        lines << QLatin1String("marvane: no package known here provides ") + listed(unknown) +
                     QLatin1String(", and none is guessed: a wrong name can install someone "
                                   "else's package");
    return lines.join(QLatin1Char('\n'));
}

QString firstRunLines(const FirstRunCheck &check)
{
    QByteArray bytes;
    // The empty path is tested first, so that a check without scripts reads no file.
    if (check.list.isEmpty() || !readToolList(check.list, &bytes))
        return QString();
    // Bytes that are not valid UTF-8 decode to replacement characters and do not encode back to
    // themselves. Such a list is dropped whole, since paths in it could no longer be matched or
    // shown rightly.
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return QString();
    const QList<MissingModule> modules = missingModules(text, check.scripts);
    if (modules.isEmpty())
        return QString();
    // The origin is looked up last, so a build that lacks nothing does without it.
    return missingModulesLines(
        modules, toolOrigin(check.tool, check.environment, check.manager, check.project));
}

QString encodeCheck(const FirstRunCheck &check)
{
    // The manager travels as its enum number, so both ends must number ProjectManager alike. The
    // compact form holds no line break: one in a path is escaped.
    QJsonObject object;
    object.insert(QStringLiteral("list"), check.list);
    object.insert(QStringLiteral("scripts"), QJsonArray::fromStringList(check.scripts));
    object.insert(QStringLiteral("tool"), check.tool);
    object.insert(QStringLiteral("environment"), check.environment);
    object.insert(QStringLiteral("manager"), int(check.manager));
    object.insert(QStringLiteral("project"), check.project);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FirstRunCheck decodeCheck(const QString &text)
{
    // Text that is not a JSON object gives an empty one, and absent keys give empty strings. The
    // result is then a check with an empty list, for which firstRunLines returns nothing.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    FirstRunCheck check;
    check.list = object.value(QStringLiteral("list")).toString();
    for (const QJsonValue &script : object.value(QStringLiteral("scripts")).toArray())
        check.scripts << script.toString();
    check.tool = object.value(QStringLiteral("tool")).toString();
    check.environment = object.value(QStringLiteral("environment")).toString();
    const int manager = object.value(QStringLiteral("manager")).toInt();
    // A number outside the enum's range is not cast; check.manager then keeps its default.
    if (manager >= int(ProjectManager::None) && manager <= int(ProjectManager::Hatch))
        check.manager = ProjectManager(manager);
    check.project = object.value(QStringLiteral("project")).toString();
    return check;
}
