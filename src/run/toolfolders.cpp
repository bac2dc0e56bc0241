#include "run/toolfolders.h"
#include "environments/trustedpath.h"
#include "run/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// How a name is shown on the terminal or console.
static QString shown(const QString &path)
{
    return shownName(QDir::toNativeSeparators(path));
}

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

static QString refusal(const QString &folder, const TrustedPath &result)
{
    QString line;
    if (result.onTheWay && QDir::cleanPath(result.step) == QDir::cleanPath(folder) &&
        !result.link.isEmpty())
        line = QCoreApplication::translate("marvane",
                                           "marvane: nothing was run: the tool would write in "
                                           "%1, %2")
                   .arg(shown(folder), result.link);
    else if (result.onTheWay)
        line = QCoreApplication::translate("marvane",
                                           "marvane: nothing was run: the tool would write in "
                                           "%1, but %2 %3")
                   .arg(shown(folder), shown(result.step), result.reason);
    else if (QDir::cleanPath(result.path) != QDir::cleanPath(folder))
        line = QCoreApplication::translate("marvane",
                                           "marvane: nothing was run: the tool would write in "
                                           "%1, which leads to %2, owned by %3, which %4")
                   .arg(shown(folder), shown(result.path), shownName(result.owner), result.reason);
    // Another's: the reason names them.
    else if (result.reason ==
             QCoreApplication::translate("marvane", "belongs to %1, neither you nor the system")
                 .arg(shownName(result.owner)))
        line = QCoreApplication::translate("marvane",
                                           "marvane: nothing was run: the tool would write in "
                                           "%1, which %2")
                   .arg(shown(folder), result.reason);
    else
        line = QCoreApplication::translate("marvane",
                                           "marvane: nothing was run: the tool would write in "
                                           "%1, owned by %2, which %3")
                   .arg(shown(folder), shownName(result.owner), result.reason);
    // A folder of the user's own that the broad groups may change, as Windows leaves one
    // made at the top of a drive: one command keeps them out.
    if (!result.fix.isEmpty())
        return QCoreApplication::translate("marvane", "%1; %2").arg(line, result.fix);
    return QCoreApplication::translate("marvane", "%1; start Marvane in a folder of your own")
        .arg(line);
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
            return refusal(path, folder);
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
        return refusal(workFolder, work);
    // Each is reached from the folder that it lies in, as judged: no link is read twice.
    const auto inside = [](const TrustedPath &folder, const QString &name, TrustedPath *found) {
        const QString path = folder.path + QLatin1Char('/') + name;
        *found = judgePath(folder, name);
        if (found->verdict == TrustedPath::Refused)
            return refusal(path, *found);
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
        return refusal(dist, judged);
    return judged.verdict == TrustedPath::Missing ? madeInRefusal(dist) : QString();
}
