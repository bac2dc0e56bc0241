#include "environments/projectenvironment.h"
#include "environments/environmentlayout.h"
#include "environments/refusalline.h"
#include "environments/trustedpath.h"

#include <QDir>
#include <QFileInfo>

EnvironmentCheck checkEnvironment(const QString &environment)
{
    EnvironmentCheck check;
    QString owner;
    // Each part is reached from what the one before it resolved to: no link is read twice.
    auto judged = [&](const QString &part, const TrustedPath *from = nullptr) {
        const TrustedPath result =
            from ? judgePath(*from, QFileInfo(part).fileName()) : judgePath(part);
        if (result.verdict == TrustedPath::Refused)
            check.refusal = refusalLine(RefusalOf::Environment, result, environment, part, owner);
        return result;
    };
    const TrustedPath folder = judged(environment);
    // A link to a file, as Pipenv's .venv file may be, is no environment.
    if (folder.verdict != TrustedPath::Trusted || !QFileInfo(folder.path).isDir())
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
        for (const EnvironmentKind *kind : environmentKinds()) {
            // Most folders are no project: one look for the kind's file, not its rule.
            if (!kind->mayHoldProject(folder))
                continue;
            for (const QString &environment : kind->environments(folder, passedOver)) {
                // Most folders have none: the bare existence check is the cheap one. A
                // link is judged before anything behind it is looked at, where the system
                // would refuse to follow it (fs.protected_symlinks) as where it would not.
                const QFileInfo entry(environment);
                const QString config = environment + QLatin1String("/pyvenv.cfg");
                if (!entry.isSymLink() &&
                    (!entry.exists() || !QFileInfo::exists(config) || !QFileInfo(config).isFile()))
                    continue;
                // Someone else's is passed over, and the walk goes on.
                const EnvironmentCheck check = checkEnvironment(environment);
                if (!check.refusal.isEmpty()) {
                    if (passedOver)
                        *passedOver << check.refusal;
                    continue;
                }
                if (check.found)
                    return {environment, kind, folder, check.tool};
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
