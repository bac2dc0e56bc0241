/*
 * Finds the program that makes an executable from a script, and words the messages for when it is
 * missing. findTool asks the script's environment first, then the search path, then the fallback
 * places, and stops at the first hit. The environment, its manager and its project are recorded
 * whichever place supplies the program, and the message functions take these same values. Their
 * install advice depends on whether a manager keeps the environment and, if none does, on whether
 * uv made it.
 */
#include "findtool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The file test matters because a folder can count as executable too. Empty means that the
// candidate is no use.
static QString executableFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

// An empty program in the result means that it was found nowhere.
FoundTool findTool(const QString &script)
{
    FoundTool found;
    const ScriptEnvironment environment = scriptEnvironment(script, &found.passedOver);
    found.environment = environment.folder;
    found.manager = environment.manager;
    found.project = environment.project;
    // Started by the path that was judged, so that no link is read again on the way.
    found.program = environment.tool;
    found.fromEnvironment = !found.program.isEmpty();
    if (found.fromEnvironment)
        return found;
    // The search path, as a terminal finds it, but never the working directory.
    const QString onPath = QStandardPaths::findExecutable(toolExecutableName());
    if (!onPath.isEmpty()) {
        found.program = QFileInfo(onPath).absoluteFilePath();
        return found;
    }
    // A failing candidate sets program back to empty, so after the last one it is empty unless the
    // loop has returned.
    for (const QString &candidate : toolFallbacks()) {
        found.program = executableFile(candidate);
        if (!found.program.isEmpty())
            return found;
    }
    return found;
}

// Looks for a line whose key is exactly uv: "uv = 1" matches, while "uvx = 1" and "home = uv" do
// not. A file that cannot be opened counts as not made by uv.
bool madeByUv(const QString &environment)
{
    QFile config(QDir(environment).filePath(QStringLiteral("pyvenv.cfg")));
    if (!config.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!config.atEnd()) {
        const QByteArray line = config.readLine();
        const int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == "uv")
            return true;
    }
    return false;
}

// uv leaves pip out of the environments it makes by default, so "-m pip" could fail there and uv's
// own command is given. The quotes keep a path with spaces in one piece.
QString environmentInstallCommand(const QString &environment)
{
    const QString native = QDir::toNativeSeparators(environment);
    if (madeByUv(environment))
        return QLatin1String("uv pip install --python \"") + native +
               QLatin1String("\" pyinstaller");
    const QString python = QDir::toNativeSeparators(
        QDir(environment)
            .filePath(environmentProgramFolder() + QLatin1Char('/') + environmentPythonName()));
    return QLatin1Char('"') + python + QLatin1String("\" -m pip install pyinstaller");
}

// Both results must read on after "install it there " or "install the tool there ", where the
// callers put them.
static QString installAdvice(const QString &environment, ProjectManager manager,
                             const QString &project)
{
    return manager == ProjectManager::None
               ? QLatin1String("with: ") + environmentInstallCommand(environment)
               : managerInstallAdvice(manager, project);
}

// The environment, and which manager keeps it.
static QString environmentText(const QString &environment, ProjectManager manager)
{
    QString text = QDir::toNativeSeparators(environment);
    if (manager != ProjectManager::None)
        text += QLatin1String(" (") + managerName(manager) + QLatin1String("'s)");
    return text;
}

// For the case where the tool was found, but outside the script's environment; toolMissingMessage
// is for when it was found nowhere.
QString environmentLacksToolMessage(const QString &environment, ProjectManager manager,
                                    const QString &project)
{
    return QLatin1String("marvane: the script's environment ") +
           environmentText(environment, manager) + QLatin1String(" has no ") +
           toolExecutableName() +
           QLatin1String(", so the executable is made without its packages; install the tool "
                         "there ") +
           installAdvice(environment, manager, project);
}

QString toolMissingMessage(const QStringList &fallbacks, const QString &environment,
                           ProjectManager manager, const QString &project)
{
    // Two candidates in one folder, such as /opt/a/x and /opt/a/y, name that folder once.
    QStringList folders;
    for (const QString &candidate : fallbacks)
        folders << QDir::toNativeSeparators(QFileInfo(candidate).path());
    folders.removeDuplicates();
    const QString where = folders.isEmpty()
                              ? QStringLiteral("; no Python is registered")
                              : QLatin1String(" nor in ") + folders.join(QLatin1String(", "));
    QString line = QLatin1String("marvane: ") + toolExecutableName() +
                   QLatin1String(" was not found on PATH") + where +
                   QLatin1String("; install it with: ") + toolInstallCommand();
    // Without an environment the line ends after the general install command.
    if (!environment.isEmpty())
        line += QLatin1String("; the script's environment ") +
                environmentText(environment, manager) +
                QLatin1String(" lacks it too; for an executable with that environment's "
                              "packages, install it there ") +
                installAdvice(environment, manager, project);
    return line;
}
