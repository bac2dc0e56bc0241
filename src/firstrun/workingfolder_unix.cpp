/*
 * Compares Qt's path, turned back into bytes, with getcwd's, and answers "." when they differ or
 * getcwd fails.
 */
#include "firstrun/workingfolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

QString checkWorkingFolder()
{
    const QString path = QDir::currentPath();
    char *folder = getcwd(nullptr, 0);
    const bool kept = folder && QFile::encodeName(path) == QByteArray(folder);
    std::free(folder);
    return kept ? path : QStringLiteral(".");
}
