#include "run/toolfolders.h"
#include "environments/refusalline.h"

#include <QFileInfo>

QString toolBuildName(const QString &script)
{
    const QString name = QFileInfo(script).fileName();
    // Leading dots belong to the name: ".hidden" has no extension.
    int start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > start ? name.left(dot) : name;
}

// Where a link leads, or empty when `entry` is none.
static QString linkTarget(const QFileInfo &entry)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    if (entry.isJunction())
        return entry.junctionTarget();
#endif
    return entry.isSymbolicLink() ? entry.symLinkTarget() : QString();
}

// `path`, which judgePath found missing, is made by the tool, and the folders above it
// that are missing, in the nearest that exists, through the user's own link that leads
// nowhere yet too (one to a build folder in /tmp, emptied at the start): that folder is
// judged, as in one that others may write to they could make the rest first.
static QString madeInRefusal(QString path)
{
    for (int links = 0; links < 40;) {
        const QFileInfo entry(path);
        const QString target = linkTarget(entry);
        if (!target.isEmpty()) {
            path = target;
            ++links;
            continue;
        }
        const QString parent = entry.absolutePath();
        if (parent == path)
            return QString();
        path = parent;
        const TrustedPath folder = judgePath(path);
        if (folder.verdict == TrustedPath::Refused)
            return refusalLine(RefusalOf::ToolFolder, folder, path);
        if (folder.verdict == TrustedPath::Trusted)
            return QString();
    }
    // Links in a circle: nothing can be made through them.
    return QString();
}

QString toolFoldersRefusal(const QString &workFolder, const QStringList &scripts,
                           const QString &distFolder)
{
    const TrustedPath work = judgePath(workFolder);
    // A working folder removed meanwhile: the tool cannot write in it either.
    if (work.verdict == TrustedPath::Missing)
        return QString();
    if (work.verdict == TrustedPath::Refused)
        return refusalLine(RefusalOf::ToolFolder, work, workFolder);
    // Each is reached from the folder that it lies in, as judged: no link is read twice.
    const auto inside = [](const TrustedPath &folder, const QString &name, TrustedPath *found) {
        const QString path = folder.path + QLatin1Char('/') + name;
        *found = judgePath(folder, name);
        if (found->verdict == TrustedPath::Refused)
            return refusalLine(RefusalOf::ToolFolder, *found, path);
        // A missing name is made in the folder judged, unless a link leads elsewhere.
        return found->verdict == TrustedPath::Missing && !linkTarget(QFileInfo(path)).isEmpty()
                   ? madeInRefusal(path)
                   : QString();
    };
    const QString name = scripts.isEmpty() ? QString() : toolBuildName(scripts.first());
    TrustedPath build;
    TrustedPath other;
    QString line = inside(work, QStringLiteral("build"), &build);
    if (line.isEmpty() && build.verdict == TrustedPath::Trusted && !name.isEmpty())
        line = inside(build, name, &other);
    if (line.isEmpty() && !name.isEmpty())
        line = inside(work, name + QLatin1String(".spec"), &other);
    if (line.isEmpty() && distFolder.isEmpty())
        line = inside(work, QStringLiteral("dist"), &other);
    if (!line.isEmpty() || distFolder.isEmpty())
        return line;
    const QString dist = QFileInfo(distFolder).absoluteFilePath();
    const TrustedPath judged = judgePath(dist);
    if (judged.verdict == TrustedPath::Refused)
        return refusalLine(RefusalOf::ToolFolder, judged, dist);
    return judged.verdict == TrustedPath::Missing ? madeInRefusal(dist) : QString();
}
