#ifndef TESTS_APPSTREAM_H
#define TESTS_APPSTREAM_H

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The errors and warnings that appstreamcli's validation printed, a line each, but one:
// the listing names no homepage. Marvane has none yet, and which it gets is its owner's
// decision, as its licence is; `homepageMissing` says whether that one was among them.
inline QStringList appstreamFindings(const QString &output, bool *homepageMissing)
{
    static const QRegularExpression finding(QStringLiteral("^\\s*[EW]: \\S+ ([a-z0-9-]+).*$"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    *homepageMissing = false;
    for (auto match = finding.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        if (line.captured(1) == QLatin1String("url-homepage-missing"))
            *homepageMissing = true;
        else
            found << line.captured(0).trimmed();
    }
    return found;
}

// What a test says of that one finding instead of failing.
static const char *const homepageUndecided =
    "url-homepage-missing: Marvane has no homepage yet; which it gets is the owner's decision, "
    "as its licence is (README.md, Licences)";

#endif
