/*
 * Chooses the tool to run and words the lines for when it is missing. findTool tries the script's
 * environment, then the search path, then the platform's fallback places, and stops at the first
 * that has the tool. The environment stays in the result even when the tool comes from elsewhere
 * or nowhere, so that the message functions can name it and tell how to install the tool there.
 */
#include "lookup/findtool.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// QFileInfo follows links, so a link to an executable file counts, and the path returned is the
// link's own.
static QString executableFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

FoundTool findTool(const QString &script)
{
    FoundTool found;
    found.environment = scriptEnvironment(script, &found.passedOver);
    // Started by the path that was judged, so that no link is read again on the way.
    found.program = found.environment.tool;
    found.fromEnvironment = !found.program.isEmpty();
    if (found.fromEnvironment)
        return found;
    // The search path, as a terminal finds it, but never the working directory.
    const QString onPath = QStandardPaths::findExecutable(toolExecutableName());
    if (!onPath.isEmpty()) {
        found.program = QFileInfo(onPath).absoluteFilePath();
        return found;
    }
    for (const QString &candidate : toolFallbacks()) {
        // A candidate that is no executable file leaves `program` empty, so running out of
        // candidates gives the answer for no tool found.
        found.program = executableFile(candidate);
        if (!found.program.isEmpty())
            return found;
    }
    return found;
}

// Needs an environment whose `kind` is set, as environmentText does: both call through it.
static QString installAdvice(const ScriptEnvironment &environment)
{
    return environment.kind->installAdvice(environment.folder, environment.project,
                                           {QStringLiteral("pyinstaller")});
}

// The environment, and which manager keeps it.
static QString environmentText(const ScriptEnvironment &environment)
{
    const QString native = shownPath(environment.folder);
    if (environment.kind->managerName().isEmpty())
        return native;
    return QCoreApplication::translate("marvane", "%1 (%2's)")
        .arg(native, environment.kind->managerName());
}

// For a run that goes on with a tool from elsewhere; when there is none at all, toolMissingMessage
// speaks of the environment instead.
QString environmentLacksToolMessage(const ScriptEnvironment &environment)
{
    return QCoreApplication::translate("marvane",
                                       "marvane: the script's environment %1 has no %2, so the "
                                       "executable is made without its packages; install the "
                                       "tool there %3")
        .arg(environmentText(environment), toolExecutableName(), installAdvice(environment));
}

QString toolMissingMessage(const QStringList &fallbacks, const ScriptEnvironment &environment)
{
    QStringList folders;
    for (const QString &candidate : fallbacks)
        folders << shownPath(QFileInfo(candidate).path());
    // Several candidates may lie in one folder, which the line names once, at its first place.
    folders.removeDuplicates();
    // Without fallbacks there is no folder to name, and the line says that no Python is
    // registered.
    QString line =
        folders.isEmpty()
            ? QCoreApplication::translate("marvane",
                                          "marvane: %1 was not found on PATH; no Python is "
                                          "registered; install it with: %2")
                  .arg(toolExecutableName(), toolInstallCommand())
            : QCoreApplication::translate("marvane",
                                          "marvane: %1 was not found on PATH nor in %2; install "
                                          "it with: %3")
                  .arg(toolExecutableName(), folders.join(QLatin1String(", ")),
                       toolInstallCommand());
    // The folder is tested first because both helpers called here need a real environment.
    if (!environment.folder.isEmpty())
        line += QCoreApplication::translate("marvane",
                                            "; the script's environment %1 lacks it too; for an "
                                            "executable with that environment's packages, "
                                            "install it there %2")
                    .arg(environmentText(environment), installAdvice(environment));
    return line;
}
