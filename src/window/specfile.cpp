#include "window/specfile.h"
#include "environments/trustedpath.h"
#include "run/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

static QString shown(const QString &path)
{
    return shownName(QDir::toNativeSeparators(path));
}

QString judgedSpec(const QString &spec, QString *refusal)
{
    const QString absolute = QFileInfo(spec).absoluteFilePath();
    const TrustedPath judged = judgePath(absolute);
    if (judged.verdict == TrustedPath::Trusted && QFileInfo(judged.path).isFile())
        return judged.path;
    if (judged.verdict == TrustedPath::Refused) {
        // What was refused, a link or folder on the way or the spec itself, and why.
        *refusal = QCoreApplication::translate("marvane",
                                               "marvane: refused the spec file %1: %2 %3; a spec "
                                               "file is a program that the tool runs")
                       .arg(shown(absolute), shown(judged.onTheWay ? judged.step : judged.path),
                            judged.reason);
        if (!judged.advice.isEmpty())
            *refusal =
                QCoreApplication::translate("marvane", "%1; %2").arg(*refusal, judged.advice);
    } else {
        *refusal = QCoreApplication::translate("marvane", "marvane: the spec file %1 was not found")
                       .arg(shown(absolute));
    }
    return QString();
}

QString specWithScriptsLine(const QString &spec)
{
    return QCoreApplication::translate("marvane",
                                       "marvane: %1 is a spec file, which builds alone: drop "
                                       "either it or the scripts onto the upper box, not both; "
                                       "nothing was run")
        .arg(shown(spec));
}

QString specIconLine(const QStringList &icons)
{
    QStringList names;
    for (const QString &icon : icons)
        names << shown(icon);
    return QCoreApplication::translate("marvane",
                                       "marvane: the icon %1 is not passed with a spec file: the "
                                       "spec's own icon= decides")
        .arg(names.join(QLatin1String(", ")));
}
