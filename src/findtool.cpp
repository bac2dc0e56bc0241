#include "findtool.h"
#include "trustedpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString environmentRefusal(const QString &environment)
{
    const QString programs = environment + QLatin1Char('/') + environmentProgramFolder();
    const QString parts[] = {environment, environment + QLatin1String("/pyvenv.cfg"), programs,
                             programs + QLatin1Char('/') + toolExecutableName()};
    for (const QString &part : parts) {
        const QString reason = untrustedReason(part);
        if (!reason.isEmpty())
            return QLatin1String("marvane: passed over the environment ") +
                   QDir::toNativeSeparators(environment) + QLatin1String(", owned by ") +
                   ownerName(environment) + QLatin1String(": ") + QDir::toNativeSeparators(part) +
                   QLatin1Char(' ') + reason;
    }
    return QString();
}

QString projectEnvironment(const QString &script, QStringList *passedOver)
{
    if (script.isEmpty())
        return QString();
    // By the path's text alone: a typed folder that does not exist still has parents.
    QString folder = QFileInfo(script).absolutePath();
    for (;;) {
        for (const char *name : {".venv", "venv"}) {
            const QString environment = QDir(folder).filePath(QLatin1String(name));
            // Most folders have neither: the bare existence check is the cheap one.
            const QString config = environment + QLatin1String("/pyvenv.cfg");
            if (!QFileInfo::exists(config) || !QFileInfo(config).isFile())
                continue;
            // Someone else's is passed over, and the walk goes on.
            const QString refusal = environmentRefusal(environment);
            if (refusal.isEmpty())
                return environment;
            if (passedOver)
                *passedOver << refusal;
        }
        // A drive's root, a share's (//server/share) or the file system's.
        const QString parent = QFileInfo(folder).path();
        if (parent == folder || QDir(folder).isRoot())
            return QString();
        folder = parent;
    }
}

static QString executableFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

FoundTool findTool(const QString &script)
{
    FoundTool found;
    found.environment = projectEnvironment(script, &found.passedOver);
    if (!found.environment.isEmpty()) {
        found.program = executableFile(
            QDir(found.environment)
                .filePath(environmentProgramFolder() + QLatin1Char('/') + toolExecutableName()));
        found.fromEnvironment = !found.program.isEmpty();
        if (found.fromEnvironment)
            return found;
    }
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

static bool madeByUv(const QString &environment)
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

QString environmentLacksToolMessage(const QString &environment)
{
    return QLatin1String("marvane: the script's environment ") +
           QDir::toNativeSeparators(environment) + QLatin1String(" has no ") +
           toolExecutableName() +
           QLatin1String(", so the executable is made without its packages; install the tool "
                         "there with: ") +
           environmentInstallCommand(environment);
}

QString toolMissingMessage(const QStringList &fallbacks, const QString &environment)
{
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
    if (!environment.isEmpty())
        line += QLatin1String("; the script's environment ") +
                QDir::toNativeSeparators(environment) +
                QLatin1String(" lacks it too; for an executable with that environment's "
                              "packages, install it there with: ") +
                environmentInstallCommand(environment);
    return line;
}
