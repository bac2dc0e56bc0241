/*
 * Finds the user's Documents, makes the working folder there and puts the icon in it, giving up
 * with an empty string if either of the first two steps fails.
 */
#include "window/ownfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString ownWorkFolder(const QString &iconFolder)
{
    // Wherever the user's Documents are: OneDrive or a policy may have moved them.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return QString();
    const QString folder = QDir(documents).filePath(QStringLiteral("Marvane"));
    // mkpath also succeeds when the folder already exists, so later starts pass.
    if (!QDir().mkpath(folder))
        return QString();
    const QString icon = QDir(folder).filePath(QStringLiteral("pussy.ico"));
    // A failed copy does not fail the call: the folder is still returned.
    if (!QFileInfo::exists(icon))
        QFile::copy(QDir(iconFolder).filePath(QStringLiteral("pussy.ico")), icon);
    return folder;
}
