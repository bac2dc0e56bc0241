#ifndef TESTS_ENVIRONMENTFOLDER_H
#define TESTS_ENVIRONMENTFOLDER_H

#include "environments/environmentlayout.h"
#include "toolstandin.h"

#include <QDir>
#include <QFile>

// Makes a virtual environment's folder: pyvenv.cfg with `config` unless it is null, and
// the tool in its program folder when `withTool`.
inline bool makeEnvironment(const QDir &dir, const QString &environment, const QByteArray &config,
                            bool withTool)
{
    const QString programs = environment + "/" + environmentProgramFolder();
    if (!dir.mkpath(programs))
        return false;
    if (!config.isNull()) {
        QFile file(dir.filePath(environment + "/pyvenv.cfg"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
    }
    return !withTool || QFile::copy(RECORDER_PATH, dir.filePath(programs + "/" + toolFileName()));
}

#endif
