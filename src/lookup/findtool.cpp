#include "lookup/findtool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

static QString executableFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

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
    for (const QString &candidate : toolFallbacks()) {
        found.program = executableFile(candidate);
        if (!found.program.isEmpty())
            return found;
    }
    return found;
}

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

static QString installAdvice(const QString &environment, ProjectManager manager,
                             const QString &project)
{
    return manager == ProjectManager::None ? QCoreApplication::translate("marvane", "with: %1")
                                                 .arg(environmentInstallCommand(environment))
                                           : managerInstallAdvice(manager, project);
}

// The environment, and which manager keeps it.
static QString environmentText(const QString &environment, ProjectManager manager)
{
    const QString native = QDir::toNativeSeparators(environment);
    if (manager == ProjectManager::None)
        return native;
    return QCoreApplication::translate("marvane", "%1 (%2's)").arg(native, managerName(manager));
}

QString environmentLacksToolMessage(const QString &environment, ProjectManager manager,
                                    const QString &project)
{
    return QCoreApplication::translate("marvane",
                                       "marvane: the script's environment %1 has no %2, so the "
                                       "executable is made without its packages; install the "
                                       "tool there %3")
        .arg(environmentText(environment, manager), toolExecutableName(),
             installAdvice(environment, manager, project));
}

QString toolMissingMessage(const QStringList &fallbacks, const QString &environment,
                           ProjectManager manager, const QString &project)
{
    QStringList folders;
    for (const QString &candidate : fallbacks)
        folders << QDir::toNativeSeparators(QFileInfo(candidate).path());
    folders.removeDuplicates();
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
    if (!environment.isEmpty())
        line += QCoreApplication::translate("marvane",
                                            "; the script's environment %1 lacks it too; for an "
                                            "executable with that environment's packages, "
                                            "install it there %2")
                    .arg(environmentText(environment, manager),
                         installAdvice(environment, manager, project));
    return line;
}
