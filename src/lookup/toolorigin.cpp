/*
 * Tells which Python runs the tool and what kind of installation holds it. A script's environment
 * with a folder settles both at once. Otherwise the Python comes from the launcher, or failing
 * that from the environment where the tool's real file lies, and marker files then tell pipx and
 * uv from the rest. The source stays Unknown when no Python is found.
 */
#include "lookup/toolorigin.h"
#include "environments/environmentlayout.h"

#include <QDir>
#include <QFileInfo>

// The virtual environment whose program folder holds `program`, or empty.
static QString environmentOf(const QString &program)
{
    const QFileInfo file(program);
    const QDir folder = file.dir();
    if (folder.dirName().compare(environmentProgramFolder(), Qt::CaseInsensitive) != 0)
        return QString();
    // With "bin" as the program folder, /e/bin/tool gives /e, which counts only if it holds
    // pyvenv.cfg.
    const QString environment = QFileInfo(folder.absolutePath()).path();
    return QFileInfo(QDir(environment).filePath(QStringLiteral("pyvenv.cfg"))).isFile()
               ? environment
               : QString();
}

ToolOrigin toolOrigin(const QString &tool, const ScriptEnvironment &environment)
{
    ToolOrigin origin;
    if (!environment.folder.isEmpty()) {
        origin.source = ToolSource::Environment;
        origin.environment = environment;
        origin.python = QDir::toNativeSeparators(
            QDir(environment.folder)
                .filePath(environmentProgramFolder() + QLatin1Char('/') + environmentPythonName()));
        return origin;
    }
    // The launcher names its Python; a link or a copy of it elsewhere (pipx's and uv's
    // in ~/.local/bin) names the same.
    origin.python = launcherPython(tool);
    if (origin.python.isEmpty()) {
        // Links are followed here, so that a link in another folder leads to the environment of
        // the file itself.
        const QString own = environmentOf(QFileInfo(tool).canonicalFilePath());
        if (!own.isEmpty())
            origin.python = QDir(own).filePath(environmentProgramFolder() + QLatin1Char('/') +
                                               environmentPythonName());
    }
    if (origin.python.isEmpty())
        return origin;
    origin.python = QDir::toNativeSeparators(origin.python);
    origin.source = ToolSource::Python;
    // The path is taken with its links unread: a virtual environment's Python is often a link to
    // the base one, and following it would leave the environment.
    origin.environment.folder = environmentOf(origin.python);
    const QDir folder(origin.environment.folder);
    if (origin.environment.folder.isEmpty())
        return origin;
    if (QFileInfo(folder.filePath(QStringLiteral("pipx_metadata.json"))).isFile())
        origin.source = ToolSource::Pipx;
    else if (QFileInfo(folder.filePath(QStringLiteral("uv-receipt.toml"))).isFile())
        origin.source = ToolSource::UvTool;
    return origin;
}
