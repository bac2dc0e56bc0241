/*
 * Before a run of the tool, the code works out where the list of missing modules, the spec file
 * and the executable's folder will be, and notes the start time. After the run it turns them into
 * advice for the user. firstRunCheck gathers these facts, checkFields flattens them to strings for
 * the journey to where the tool runs, and afterRunLines rebuilds them and hands them to
 * firstRunLines. That reads the list only if it is fresh, has missingModulesLines word the modules
 * and how to install them, and adds what the sources read beside the script. When the list cannot
 * be used, the answer is empty text, not an error.
 */
#include "firstrun/firstrun.h"
#include "environments/smallfile.h"
#include "firstrun/besidescript.h"
#include "firstrun/modulepackage.h"
#include "firstrun/workingfolder.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// The name that the tool gives a build without --name: the first script's, as Python's
// os.path.splitext cuts it.
static QString buildName(const QString &script)
{
    const QString file = QFileInfo(script).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    // Leading dots begin no extension: "a.b.py" gives "a.b", while ".py" and "..py" keep their
    // whole name, as does a name without a dot.
    bool dotsOnly = true;
    for (int i = 0; i < dot && dotsOnly; ++i)
        dotsOnly = file.at(i) == QLatin1Char('.');
    return dot > 0 && !dotsOnly ? file.left(dot) : file;
}

FirstRunCheck firstRunCheck(const QStringList &scripts, const QString &tool,
                            const ScriptEnvironment &environment, const QString &distFolder)
{
    FirstRunCheck check;
    check.working = checkWorkingFolder();
    // Relative to the working folder when that is ".": read there, as opened there.
    const QDir working(check.working);
    // With "." the paths stay relative, so "dist" stays "dist"; with any other working folder they
    // are joined to it. An absolute path comes through either way unchanged but for its cleaning.
    const bool relative = working.path() == QLatin1String(".");
    const auto inWorking = [&](const QString &path) {
        return relative ? QDir::cleanPath(path) : working.absoluteFilePath(path);
    };
    check.dist = distFolder.isEmpty() ? inWorking(QStringLiteral("dist"))
                                      : QDir::cleanPath(inWorking(distFolder));
    if (!scripts.isEmpty()) {
        // Only the first script names the build: "app.py" followed by "b.py" leads to
        // build/app/warn-app.txt.
        const QString name = buildName(scripts.first());
        check.list = working.filePath(QLatin1String("build/") + name + QLatin1String("/warn-") +
                                      name + QLatin1String(".txt"));
        // A lone spec file is itself the spec of the run; in any other case the spec is named
        // after the build, so "app.py" gives "app.spec" in the working folder.
        check.spec = scripts.size() == 1 && isSpecFile(scripts.first())
                         ? relative ? QDir::cleanPath(scripts.first())
                                    : QFileInfo(scripts.first()).absoluteFilePath()
                         : inWorking(name + QLatin1String(".spec"));
    }
    // The tool writes each script as os.path.abspath made it: on Windows a path without a
    // drive is on the current one.
    for (const QString &script : scripts) {
        // Both spellings are kept, as given and absolute, because missingModules finds a script in
        // the list by its exact text. A script that is already in its absolute form is added once.
        check.scripts << script;
        const QString absolute =
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(script).absoluteFilePath()));
        if (absolute != script)
            check.scripts << absolute;
    }
    check.started = QDateTime::currentMSecsSinceEpoch();
    check.tool = tool;
    check.environment = environment;
    return check;
}

// "a and b", "a, b and c".
static QString listed(const QStringList &items)
{
    // No items give empty text and a single one stands alone, without "and".
    if (items.size() < 2)
        return items.join(QString());
    // Both texts go into one arg call, which fills the places in a single pass, so a "%1" inside a
    // name is not taken for a place to fill.
    return QCoreApplication::translate("marvane", "%1 and %2")
        .arg(items.mid(0, items.size() - 1).join(QLatin1String(", ")), items.last());
}

// The tool's list may be another user's: a line names at most so many modules, or files
// that import one, and so much of a name, and says how many more there are.
static const int modulesShown = 20;
static const int filesShown = 5;
static const int nameShown = 100;

// "a, b, c and 4 more": the first `count` of `items`, and how many follow.
static QString atMost(const QStringList &items, int count)
{
    // With a count of 20, 20 items are shown in full and 25 become the first 20 "and 5 more".
    if (items.size() <= count)
        return items.join(QLatin1String(", "));
    return QCoreApplication::translate("marvane", "%1 and %2 more")
        .arg(items.mid(0, count).join(QLatin1String(", ")), QString::number(items.size() - count));
}

static QString moduleShown(const QString &name)
{
    if (name.size() <= nameShown)
        return shownName(name);
    // A character outside the basic plane takes two UTF-16 units. If the 100th unit is the first
    // half of such a pair, the cut falls after 99, so that no half character is shown.
    const int size = name.at(nameShown - 1).isHighSurrogate() ? nameShown - 1 : nameShown;
    return shownName(name.left(size)) + QChar(0x2026);
}

// The words after "install them there": the command, as the line on an environment that
// lacks the tool words it for each kind.
static QString installAdvice(const ToolOrigin &origin, const QStringList &packages)
{
    const QString names = packages.join(QLatin1Char(' '));
    const auto with = [](const QString &command) {
        return QCoreApplication::translate("marvane", "with: %1").arg(command);
    };
    switch (origin.source) {
    case ToolSource::Pipx:
        return with(QLatin1String("pipx inject pyinstaller ") + names);
    case ToolSource::UvTool:
        // The option is repeated before each package: "a" and "b" give "--with a --with b".
        return with(QLatin1String("uv tool install pyinstaller --with ") +
                    packages.join(QLatin1String(" --with ")));
    case ToolSource::Environment: {
        const QString advice = origin.environment.kind->installAdvice(
            origin.environment.folder, origin.environment.project, packages);
        // A kind of environment that has no advice of its own falls through to the pip command
        // below, run with the tool's Python.
        if (!advice.isEmpty())
            return advice;
        break;
    }
    case ToolSource::Python:
        break;
    case ToolSource::Unknown:
        // Empty tells missingModulesLines that no command can be named, and it then words its line
        // without one.
        return QString();
    }
    return with(QLatin1Char('"') + shownPath(origin.python) + QLatin1String("\" -m pip install ") +
                names);
}

static QString whereItRan(const ToolOrigin &origin)
{
    const QString python = shownPath(origin.python);
    switch (origin.source) {
    case ToolSource::Environment:
        return origin.environment.kind->managerName().isEmpty()
                   ? QCoreApplication::translate(
                         "marvane", "the tool ran in the script's environment %1, with %2")
                         .arg(shownPath(origin.environment.folder), python)
                   : QCoreApplication::translate(
                         "marvane", "the tool ran in the script's environment %1 (%2's), with %3")
                         .arg(shownPath(origin.environment.folder),
                              origin.environment.kind->managerName(), python);
    case ToolSource::Pipx:
        return QCoreApplication::translate("marvane",
                                           "the tool ran in pipx's environment for it, with %1")
            .arg(python);
    case ToolSource::UvTool:
        return QCoreApplication::translate("marvane",
                                           "the tool ran in uv's environment for it, with %1")
            .arg(python);
    case ToolSource::Python:
        return QCoreApplication::translate("marvane", "the tool ran with %1").arg(python);
    case ToolSource::Unknown:
        break;
    }
    return QCoreApplication::translate("marvane", "which Python ran the tool could not be told");
}

QString missingModulesLines(const QList<MissingModule> &modules, const ToolOrigin &origin)
{
    QStringList atStart, later, packages, unknown, system;
    for (const MissingModule &module : modules) {
        QStringList files;
        for (const QString &file : module.files)
            files << shownPath(file);
        if (module.atStart)
            atStart << QCoreApplication::translate("marvane", "%1 (imported by %2)")
                           .arg(moduleShown(module.name), atMost(files, filesShown));
        else
            later << QCoreApplication::translate("marvane", "%1 (%2, imported by %3)")
                         .arg(moduleShown(module.name), module.kinds, atMost(files, filesShown));
        // Packages are looked up by the top-level name, so "a.b.c" is looked up as "a", though the
        // lines about what is lacking show the full name.
        const QString top = module.name.section(QLatin1Char('.'), 0, 0);
        // The system's command goes first: a module that has one is listed neither as a package to
        // install nor as unknown.
        const QString command = systemPackageCommand(top);
        // Kinds from several importers are joined, so "delayed; delayed, conditional" counts as
        // conditional, and the package is then left out of the install command.
        const QString package = packageForModule(top);
        if (!command.isEmpty())
            system << QCoreApplication::translate(
                          "marvane", "marvane: %1 comes with Python, but this system ships it "
                                     "apart: install it with: %2")
                          .arg(moduleShown(top), command);
        else if (package.isEmpty())
            unknown << moduleShown(module.name);
        // A conditional import is often another platform's: its package is named, not
        // installed.
        else if (module.atStart || !module.kinds.contains(QLatin1String("conditional")))
            packages << package;
    }
    // Each module went into one of these two lists, so both are empty only when there were no
    // modules.
    if (atStart.isEmpty() && later.isEmpty())
        return QString();
    // "a.x" and "a.y" share the top-level name "a" and would otherwise give the same package or
    // system line twice.
    system.removeDuplicates();
    unknown.removeDuplicates();
    packages.removeDuplicates();
    QStringList lines;
    if (!atStart.isEmpty())
        lines << QCoreApplication::translate(
                     "marvane", "marvane: the executable will stop at its start: it lacks %1")
                     .arg(atMost(atStart, modulesShown));
    if (!later.isEmpty())
        lines << (atStart.isEmpty()
                      ? QCoreApplication::translate(
                            "marvane", "marvane: the executable lacks, for code that imports "
                                       "them only when it runs: %1")
                      : QCoreApplication::translate(
                            "marvane", "marvane: it also lacks, for code that imports them "
                                       "only when it runs: %1"))
                     .arg(atMost(later, modulesShown));
    // No advice is asked for without packages, since the command would end with nothing to
    // install. That happens when each module is the system's, unknown or conditional; the line
    // then tells only where the tool ran.
    const QString advice = packages.isEmpty() ? QString() : installAdvice(origin, packages);
    if (packages.isEmpty())
        lines << whereItRan(origin).prepend(QLatin1String("marvane: "));
    else if (advice.isEmpty())
        lines << QCoreApplication::translate(
                     "marvane", "marvane: %1; install %2 where the tool's Python finds them")
                     .arg(whereItRan(origin), listed(packages));
    else
        lines << QCoreApplication::translate("marvane", "marvane: %1; install %2 there %3")
                     .arg(whereItRan(origin), listed(packages), advice);
    lines << system;
    if (!unknown.isEmpty())
        lines << QCoreApplication::translate(
                     "marvane", "marvane: no package known here provides %1, and none is "
                                "guessed: a wrong name can install someone else's package")
                     .arg(unknown.size() > modulesShown ? atMost(unknown, modulesShown)
                                                        : listed(unknown));
    return lines.join(QLatin1Char('\n'));
}

bool readToolList(const QString &path, QByteArray *bytes)
{
    // The bytes are handed over whatever the state, so a caller may use them only when the result
    // is true.
    SmallFile list = readSmallFile(path);
    *bytes = list.bytes;
    return list.state == SmallFile::Read;
}

bool isSpecFile(const QString &path)
{
    return path.endsWith(QLatin1String(".spec"), Qt::CaseInsensitive);
}

QString firstRunLines(const FirstRunCheck &check)
{
    // A file system may keep times to 2 s only.
    QByteArray bytes;
    // The checks run in this order so that a stale list is never opened. With a start at 10000 ms,
    // a list stamped 8000 is accepted and one stamped 7999 is taken for an earlier run's.
    if (check.list.isEmpty() ||
        QFileInfo(check.list).lastModified().toMSecsSinceEpoch() < check.started - 2000 ||
        !readToolList(check.list, &bytes))
        return QString();
    const QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode to replacement characters, which do not encode back to
    // the same bytes. Such a list is dropped whole, as its names and paths could no longer be
    // matched.
    if (text.toUtf8() != bytes)
        return QString();
    const ToolOrigin origin = toolOrigin(check.tool, check.environment);
    QStringList lines;
    const QList<MissingModule> modules = missingModules(text, check.scripts);
    if (!modules.isEmpty())
        lines << missingModulesLines(modules, origin);
    const QString build = QFileInfo(check.list).path();
    const SourceReads reads =
        readSources(origin.python, build,
                    {origin.environment.folder, check.environment.folder, build, check.dist},
                    check.spec, check.working);
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    // Added even when no module is missing, as the two findings do not depend on each other.
    lines << besideScriptLines(reads, {check.spec, check.dist}, windows);
    // An empty part would leave a blank line in the joined text.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

QStringList checkFields(const FirstRunCheck &check)
{
    // The order is a contract with checkOfFields, which reads by position: nine fixed fields, then
    // the scripts, last because their number varies. A new field has to be added in both, before
    // the scripts, and the two nines there raised. The environment's kind must not be null here.
    return QStringList{check.list,
                       check.tool,
                       check.environment.folder,
                       check.environment.kind->id(),
                       check.environment.project,
                       QString::number(check.started),
                       check.spec,
                       check.working,
                       check.dist} +
           check.scripts;
}

FirstRunCheck checkOfFields(const QStringList &fields)
{
    // Too few fields give a default check, whose empty list path makes firstRunLines return
    // nothing. Exactly nine are enough and mean no scripts.
    if (fields.size() < 9)
        return FirstRunCheck();
    FirstRunCheck check;
    check.list = fields[0];
    check.tool = fields[1];
    check.environment.folder = fields[2];
    // An id that environmentKind does not know leaves the default kind in place, so that later
    // calls through the pointer do not meet a null from this lookup.
    if (const EnvironmentKind *kind = environmentKind(fields[3]))
        check.environment.kind = kind;
    check.environment.project = fields[4];
    check.started = fields[5].toLongLong();
    check.spec = fields[6];
    check.working = fields[7];
    check.dist = fields[8];
    check.scripts = fields.mid(9);
    return check;
}

QString afterRunLines(const QStringList &check)
{
    return firstRunLines(checkOfFields(check));
}
