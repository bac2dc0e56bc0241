/*
 * Decides whether a spec file may be handed to the tool, and words the lines that planRun passes
 * on as refusal or notice. judgedSpec answers with a path or fills in `refusal`, which planRun
 * uses when that path is empty.
 */
#include "window/specfile.h"
#include "environments/refusalline.h"
#include "environments/trustedpath.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QFileInfo>

QString judgedSpec(const QString &spec, QString *refusal)
{
    const QString absolute = QFileInfo(spec).absoluteFilePath();
    const TrustedPath judged = judgePath(absolute);
    // A trusted path that is a folder, or names nothing, ends in the not-found line below, as does
    // every verdict other than Refused.
    if (judged.verdict == TrustedPath::Trusted && QFileInfo(judged.path).isFile())
        return judged.path;
    // `refusal` is written only on failure and must not be null.
    if (judged.verdict == TrustedPath::Refused)
        *refusal = refusalLine(RefusalOf::SpecFile, judged, absolute);
    else
        *refusal = QCoreApplication::translate("marvane", "marvane: the spec file %1 was not found")
                       .arg(shownPath(absolute));
    return QString();
}

QString specWithScriptsLine(const QString &spec)
{
    return QCoreApplication::translate("marvane",
                                       "marvane: %1 is a spec file, which builds alone: drop "
                                       "either it or the scripts onto the upper box, not both; "
                                       "nothing was run")
        .arg(shownPath(spec));
}

QString specIconLine(const QStringList &icons)
{
    QStringList names;
    for (const QString &icon : icons)
        names << shownPath(icon);
    // Several icons share the single %1, joined by commas.
    return QCoreApplication::translate("marvane",
                                       "marvane: the icon %1 is not passed with a spec file: the "
                                       "spec's own icon= decides")
        .arg(names.join(QLatin1String(", ")));
}
